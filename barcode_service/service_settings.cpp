/*
 * Fills the server's and the service's settings from a text file of key = value lines. A table
 * maps each key to a reader bound to the field it sets, together with a phrase saying what the key
 * takes. The loop cleans and splits a line, finds its reader and lets it store the value; a reader
 * that returns false leads to an error naming the file, line and key. Values are stored as the
 * lines are read, so the settings above a bad line are already changed when the error is thrown.
 */
#include "barcode_service/service_settings.hpp"

#include <charconv>
#include <fstream>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <sstream>
#include <string_view>

namespace zebrant::service {

namespace {

// Carriage returns count as space, so files with CR LF line ends read the same. The result is a
// view into the text given.
std::string_view trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

// A whole number from 0 to `most`; nothing otherwise.
std::optional<std::uint64_t> whole_number(std::string_view text, std::uint64_t most) {
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars stops at the first character that is not a digit, so the test of the end refuses
  // "12x". It takes no sign for an unsigned number, which refuses "-1", and reports a number too
  // large for 64 bits as an error.
  if (text.empty() || error != std::errc() || end != text.data() + text.size() || value > most)
    return std::nullopt;
  return value;
}

}  // namespace

http::ServerSettings default_server_settings() {
  http::ServerSettings settings;
  settings.port = 8081;
  // 4 << 20 is 4,194,304 bytes, about 419 for each of 10,000 lines.
  settings.limits.body_bytes = 4 << 20;  // 10,000 lines of a few hundred bytes
  return settings;
}

void read_settings_file(const std::filesystem::path& file, http::ServerSettings& server,
                        ServiceSettings& service) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw SettingsError("Cannot read the settings file '" + file.string() + "'.");
  const std::string name = file.filename().string();
  int number = 0;
  std::string line;
  // Each key's reader: false when the value does not fit, with what it takes.
  using Reader = std::function<bool(std::string_view)>;
  // The reader holds a reference to the field and leaves it alone when the value is refused. The
  // limit must fit the field's type, since the cast checks nothing.
  const auto count = [](auto& target, std::uint64_t most) {
    return Reader([&target, most](std::string_view value) {
      const auto parsed = whole_number(value, most);
      if (parsed) target = static_cast<std::remove_reference_t<decltype(target)>>(*parsed);
      return parsed.has_value();
    });
  };
  // Takes 1 to 86,400 seconds, a day at most, and refuses 0. The duration converts itself, so 30
  // is stored as 30,000 milliseconds.
  const auto seconds = [](std::chrono::milliseconds& target) {
    return Reader([&target](std::string_view value) {
      const auto parsed = whole_number(value, 24 * 3600);
      if (parsed && *parsed > 0) target = std::chrono::seconds(*parsed);
      return parsed && *parsed > 0;
    });
  };
  // Only these exact spellings are taken; "True" is refused.
  const auto flag = [](bool& target) {
    return Reader([&target](std::string_view value) {
      if (value == "true" || value == "yes" || value == "1")
        target = true;
      else if (value == "false" || value == "no" || value == "0")
        target = false;
      else
        return false;
      return true;
    });
  };
  // An empty value is accepted, so "allow_origin =" clears the default "*".
  const auto text = [](std::string& target) {
    return Reader([&target](std::string_view value) {
      target = std::string(value);
      return true;
    });
  };
  constexpr auto kMostUnsigned = std::numeric_limits<unsigned>::max();
  const std::map<std::string_view, std::pair<Reader, const char*>> readers = {
      {"listen",
       {[&](std::string_view value) {
          // A bad address is turned into false so that it gets the same message, with file and
          // line, as other bad values.
          try {
            http::parse_listen_address(value, server);
            return true;
          } catch (const std::invalid_argument&) {
            return false;
          }
        },
        "an address and a port, such as 127.0.0.1:8081 or [::1]:8081"}},
      {"threads", {count(server.threads, 1024), "a number of threads from 0 (one per core) to 1024"}},
      {"tls_certificate", {text(server.tls_certificate), "a file"}},
      {"tls_key", {text(server.tls_key), "a file"}},
      {"header_bytes", {count(server.limits.header_bytes, 1 << 20), "a number of bytes up to 1048576"}},
      {"body_bytes",
       {count(server.limits.body_bytes, std::uint64_t{1} << 30), "a number of bytes up to 1073741824"}},
      {"request_seconds", {seconds(server.limits.request_time), "a number of seconds from 1"}},
      {"handling_seconds", {seconds(server.limits.handling_time), "a number of seconds from 1"}},
      {"response_seconds", {seconds(server.limits.response_time), "a number of seconds from 1"}},
      {"requests_at_once",
       {count(server.limits.requests_at_once, kMostUnsigned), "a whole number (0: four a thread)"}},
      {"connections", {count(server.limits.connections, kMostUnsigned), "a whole number"}},
      {"requests_per_minute_per_address",
       {count(server.limits.requests_per_minute_per_address, kMostUnsigned), "a whole number (0: no limit)"}},
      {"most_data_bytes", {count(service.most_data_bytes, 1 << 20), "a number of bytes up to 1048576"}},
      {"most_pixels", {count(service.most_pixels, std::uint64_t{1} << 40), "a number of pixels"}},
      {"most_batch_lines", {count(service.most_batch_lines, 10'000'000), "a number of lines"}},
      {"most_batch_bytes", {count(service.most_batch_bytes, std::uint64_t{1} << 34), "a number of bytes"}},
      {"allow_origin", {text(service.allow_origin), "an origin, * or nothing"}},
      {"log_requests", {flag(service.log_requests), "true or false"}},
      {"log_data", {flag(service.log_data), "true or false"}},
  };
  while (std::getline(in, line)) {
    // Skipped lines are counted too, so the number in a message is the line's place in the file.
    ++number;
    const std::string_view content = trimmed(line);
    // A comment must have its line to itself: in "threads = 4 # four" the value is "4 # four",
    // which is refused.
    if (content.empty() || content.front() == '#' || content.front() == ';') continue;
    const auto where = [&] { return name + ", line " + std::to_string(number) + ": "; };
    // The first equals sign splits the line, so a value may contain more of them.
    const std::size_t equals = content.find('=');
    if (equals == std::string_view::npos) throw SettingsError(where() + "give a setting as key = value.");
    const std::string key(trimmed(content.substr(0, equals)));
    const std::string_view value = trimmed(content.substr(equals + 1));
    const auto reader = readers.find(key);
    if (reader == readers.end()) throw SettingsError(where() + "there is no setting '" + key + "'.");
    // A key given twice is read twice, and the later line wins.
    if (!reader->second.first(value)) {
      throw SettingsError(where() + key + " takes " + reader->second.second + ", not '" + std::string(value) +
                          "'.");
    }
  }
  server.access_log = nullptr;  // set by the program from log_requests
  // Copied after the loop, so it holds the final log_data wherever that key stands, or its earlier
  // value when the file leaves it out.
  server.log_queries = service.log_data;
}

}  // namespace zebrant::service
