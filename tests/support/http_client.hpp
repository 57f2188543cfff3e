// A deliberately plain HTTP client for tests: it sends exactly the bytes it is
// given over a loopback TCP connection, so that tests can send what no proper
// client would, and reads what comes back.
#pragma once

#include <chrono>
#include <map>
#include <string>

namespace zebrant::testing {

struct HttpAnswer {
  int status = 0;                                   // 0: no status line came
  std::multimap<std::string, std::string> headers;  // names in lower case
  std::string body;
  std::string raw;  // everything received
  std::string header(const std::string& name) const {
    const auto found = headers.find(name);
    return found == headers.end() ? std::string() : found->second;
  }
};

// Sends `bytes` to 127.0.0.1:`port` and reads until the server closes the
// connection or `wait` passes; the answer is parsed from what came.
HttpAnswer http_exchange(unsigned short port, const std::string& bytes,
                         std::chrono::milliseconds wait = std::chrono::seconds(20));

// GET `target` with "Connection: close" and `extra_headers` (each ending in CRLF).
HttpAnswer http_get(unsigned short port, const std::string& target, const std::string& extra_headers = "");

// POST `body` to `target` as `content_type`, with "Connection: close".
HttpAnswer http_post(unsigned short port, const std::string& target, const std::string& body,
                     const std::string& content_type = "text/plain");

// A connected socket to 127.0.0.1:`port` (-1 when it cannot connect); the caller closes it.
int connect_loopback(unsigned short port);

}  // namespace zebrant::testing
