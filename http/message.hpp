// A request as the handlers of the HTTP layer see it and the response they
// give back: plain values, so that handlers compile without the server's
// networking headers.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zebrant::http {

struct Request {
  std::string method;  // "GET", "POST", ... as sent
  std::string target;  // as sent: path and query
  std::string path;    // percent-decoded, always starting with "/"
  std::string query;   // after the "?", still encoded; "" when there is none
  std::vector<std::pair<std::string, std::string>> headers;  // names in lower case
  std::string body;
  std::string client_address;  // the peer's IP address as text
  // When a handler's work should be done by (the server's handling time).
  std::chrono::steady_clock::time_point deadline = std::chrono::steady_clock::time_point::max();

  // The value of the first header of that name (any case), or nothing.
  std::optional<std::string_view> header(std::string_view name) const;
};

struct Response {
  int status = 200;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;

  // Sets a header, replacing one of the same name (any case). Throws
  // std::invalid_argument for a name or value that could end the header or
  // start another (CR, LF, NUL or another control character), so that nothing a
  // client sent can ever be split into headers.
  void set(std::string_view name, std::string_view value);
  // The value of a header set, or nothing.
  std::optional<std::string_view> header(std::string_view name) const;
};

// A plain-text answer: status, "text/plain; charset=utf-8" and `text` plus a line end.
Response text_response(int status, std::string_view text);

}  // namespace zebrant::http
