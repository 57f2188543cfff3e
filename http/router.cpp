/*
 * Picks one handler for a request by scanning all routes, and turns whatever happens into a
 * response. The inner step chooses the route or builds the 404 or 405; the outer one wraps it and
 * catches what it throws. Routes are only read while answering, so they should all be added before
 * requests arrive from several threads.
 */
#include "http/router.hpp"

#include <exception>

#include "core/shown_text.hpp"
#include "http/http_error.hpp"

namespace zebrant::http {

void Router::add(std::string method, std::string path, Handler handler) {
  routes_.push_back({std::move(method), std::move(path), false, std::move(handler)});
}

void Router::add_prefix(std::string method, std::string prefix, Handler handler) {
  routes_.push_back({std::move(method), std::move(prefix), true, std::move(handler)});
}

Response Router::route(const Request& request) const {
  const std::string_view method = request.method == "HEAD" ? std::string_view("GET") : request.method;
  const Route* best = nullptr;
  std::string allowed;
  for (const Route& route : routes_) {
    // A prefix needs something after it: "/a/" matches "/a/b" but not "/a/" itself.
    const bool matches = route.prefix
                             ? request.path.size() > route.path.size() && request.path.starts_with(route.path)
                             : request.path == route.path;
    if (!matches) continue;
    // The path fits but the method does not. The method is remembered for the 405, and the scan
    // goes on, as a later route may still fit both.
    if (route.method != method) {
      if (allowed.find(route.method) == std::string::npos)
        allowed += (allowed.empty() ? "" : ", ") + route.method;
      continue;
    }
    // Comparisons are strict, so of two equal routes the one added first wins.
    const bool better = best == nullptr || (best->prefix && !route.prefix) ||
                        (best->prefix && route.prefix && route.path.size() > best->path.size());
    if (better) best = &route;
  }
  if (best != nullptr) return best->handler(request);
  if (!allowed.empty()) {
    // HEAD is served by the GET routes, so GET and POST routes give "GET, POST, HEAD".
    if (allowed.find("GET") != std::string::npos) allowed += ", HEAD";
    Response response = text_response(
        405, "Method " + shown_text(request.method) + " is not allowed here; allowed: " + allowed + ".");
    response.set("Allow", allowed);
    return response;
  }
  return text_response(404, "Nothing is here.");
}

Response Router::answer(const Request& request) const noexcept {
  try {
    try {
      return route(request);
    } catch (const HttpError& error) {
      // HttpError is itself a std::exception, so its catch must stand before the general one or
      // its status would be lost.
      return text_response(error.status(), error.what());
    } catch (const std::exception& error) {
      if (on_internal_error) on_internal_error(error.what());
    } catch (...) {
      if (on_internal_error) on_internal_error("an exception of an unknown type");
    }
    return text_response(500, "Internal error.");
  } catch (...) {
    // Even the answer could not be made (no memory): an empty one.
    Response response;
    // The default response has no headers and no body, so filling it in needs no memory from the
    // heap.
    response.status = 500;
    return response;
  }
}

}  // namespace zebrant::http
