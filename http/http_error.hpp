// A request that a handler refuses on purpose: the status and a message that
// is safe to show the client (the handler made it so). Every other exception a
// handler throws becomes "500 Internal error." without its text.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace zebrant::http {

class HttpError : public std::runtime_error {
 public:
  HttpError(int status, const std::string& message) : std::runtime_error(message), status_(status) {}
  int status() const { return status_; }

 private:
  int status_;
};

// `text` as valid UTF-8 without control characters: tab, line feed and
// carriage return become \t, \n and \r, other control characters and bytes
// that are no UTF-8 \xNN, and a backslash \\, so that a message quoting what a
// client sent cannot forge lines or break a terminal, and reads back unambiguously.
std::string escape_control_characters(std::string_view text);

}  // namespace zebrant::http
