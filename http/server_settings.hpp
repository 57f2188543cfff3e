// What an HTTP server of this layer listens on and what it allows: every
// limit has a safe default, and a settings file or the program may change it.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace zebrant::http {

struct ServerLimits {
  // The request line and the headers together; more answers 431.
  std::size_t header_bytes = 16 * 1024;
  // A request's body; more answers 413.
  std::size_t body_bytes = 1024 * 1024;
  // To receive a whole request, from its first byte or from the end of the
  // one before on a kept-alive connection; a client slower than that, or
  // idle for that long, is disconnected.
  std::chrono::milliseconds request_time{10'000};
  // For a handler's work (handlers that take long check Request::deadline).
  std::chrono::milliseconds handling_time{10'000};
  // To send an answer.
  std::chrono::milliseconds response_time{30'000};
  // Requests handled at once; more answer 503 at once. 0: four per worker thread.
  unsigned requests_at_once = 0;
  // Connections open at once; one more is closed as soon as it is accepted.
  unsigned connections = 10'000;
  // Requests a minute from one client address; more answer 429. 0: no limit.
  unsigned requests_per_minute_per_address = 0;
};

struct ServerSettings {
  std::string address = "127.0.0.1";  // an IPv4 or IPv6 address
  unsigned short port = 8080;         // 0: any free port (Server::port() tells which)
  unsigned threads = 0;               // worker threads; 0: one per core
  ServerLimits limits;
  // TLS, when both are given: PEM files of the certificate (chain) and its key.
  std::string tls_certificate;
  std::string tls_key;
  // One line per request ("GET /path 200 1234"), where the operator wants it;
  // nothing is logged without it. The query holds the client's data and is
  // left out unless `log_queries`.
  std::function<void(std::string_view line)> access_log;
  bool log_queries = false;
};

// An address and port as given to --listen: "127.0.0.1:8081", "[::1]:8081",
// "0.0.0.0:80". Throws std::invalid_argument with a message naming the text.
void parse_listen_address(std::string_view text, ServerSettings& settings);

}  // namespace zebrant::http
