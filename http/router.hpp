// Which handler answers a request: by method and by exact path or path
// prefix. The one place where what a handler throws becomes an answer.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "http/message.hpp"

namespace zebrant::http {

using Handler = std::function<Response(const Request&)>;

class Router {
 public:
  // `handler` answers `method` requests for exactly `path`.
  void add(std::string method, std::string path, Handler handler);
  // `handler` answers `method` requests for every path that starts with
  // `prefix` (and has more after it); exact paths win over prefixes, longer
  // prefixes over shorter ones.
  void add_prefix(std::string method, std::string prefix, Handler handler);

  // The handler's answer. HEAD is answered as GET (the server drops the body).
  // No route for the path: 404; a route for another method: 405 with Allow.
  // An HttpError becomes its status and message; any other exception "500
  // Internal error." without its text, after `on_internal_error` was told it.
  Response answer(const Request& request) const noexcept;

  // Told the text of an unexpected exception (for a log the operator reads).
  std::function<void(std::string_view what)> on_internal_error;

 private:
  struct Route {
    std::string method;
    std::string path;
    bool prefix;
    Handler handler;
  };
  Response route(const Request& request) const;
  std::vector<Route> routes_;
};

}  // namespace zebrant::http
