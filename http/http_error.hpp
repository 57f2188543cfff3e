// A request that a handler refuses on purpose: the status and a message that
// is safe to show the client (the handler made it so). Every other exception a
// handler throws becomes "500 Internal error." without its text.
#pragma once

#include <stdexcept>
#include <string>

namespace zebrant::http {

class HttpError : public std::runtime_error {
 public:
  HttpError(int status, const std::string& message) : std::runtime_error(message), status_(status) {}
  int status() const { return status_; }

 private:
  int status_;
};

}  // namespace zebrant::http
