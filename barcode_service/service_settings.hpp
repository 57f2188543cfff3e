// What the barcode service allows, and the settings file of `zebrant serve`
// that sets it together with the HTTP server's own limits.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "http/server_settings.hpp"

namespace zebrant::service {

struct ServiceSettings {
  std::size_t most_data_bytes = 4096;       // the data of one barcode
  std::int64_t most_pixels = 50'000'000;    // one raster image
  std::size_t most_batch_lines = 10'000;    // lines holding a code, in one batch
  std::size_t most_batch_bytes = 64 << 20;  // the files of one batch together
  std::string allow_origin = "*";           // Access-Control-Allow-Origin of GET answers; "" sends none
  bool log_requests = false;                // one line per request on the error stream
  bool log_data = false;                    // ... with its query, which holds the data
};

// The server settings `zebrant serve` starts from: 127.0.0.1:8081, bodies of
// a batch's size.
http::ServerSettings default_server_settings();

// A settings file that cannot be used; the message names the file and line.
class SettingsError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Reads `key = value` lines (blank lines and lines starting with # or ; are
// skipped) into the settings; every key is optional, an unknown key or a bad
// value is refused. Keys: listen, threads, tls_certificate, tls_key,
// header_bytes, body_bytes, request_seconds, handling_seconds, response_seconds,
// requests_at_once, connections, requests_per_minute_per_address,
// most_data_bytes, most_pixels, most_batch_lines, most_batch_bytes,
// allow_origin, log_requests, log_data. Throws SettingsError.
void read_settings_file(const std::filesystem::path& file, http::ServerSettings& server,
                        ServiceSettings& service);

}  // namespace zebrant::service
