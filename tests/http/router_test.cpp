// Which handler answers, and what a handler's exceptions become.
#include <gtest/gtest.h>

#include <stdexcept>

#include "http/http_error.hpp"
#include "http/router.hpp"

namespace zebrant::http {
namespace {

Request request_for(std::string method, std::string path) {
  Request request;
  request.method = std::move(method);
  request.path = std::move(path);
  return request;
}

// The body only names the handler that ran, so a case can tell which route won; the status stays
// at Response's default, which the table expects to be 200.
Response named(std::string name) {
  Response response;
  response.body = std::move(name);
  return response;
}

// Shorter routes are added first, so taking the first match in order of adding would fail: GET
// /a/b/c fits all three GET routes and must reach the exact one, and /a/b/x fits both prefixes and
// must reach /a/b/.
TEST(Router, ExactPathsWinOverPrefixesAndLongerPrefixesOverShorter) {
  Router router;
  router.add_prefix("GET", "/a/", [](const Request&) { return named("prefix /a/"); });
  router.add_prefix("GET", "/a/b/", [](const Request&) { return named("prefix /a/b/"); });
  router.add("GET", "/a/b/c", [](const Request&) { return named("exact"); });
  router.add("POST", "/batch", [](const Request&) { return named("batch"); });
  struct Case {
    const char *method, *path;
    int status;
    std::string body;
  };
  // A path known only under other methods gives 405, a path known under none gives 404. GET
  // handlers answer HEAD too, so DELETE /a/x lists both as allowed although only GET was added.
  const Case cases[] = {
      {"GET", "/a/x", 200, "prefix /a/"},
      {"GET", "/a/b/x", 200, "prefix /a/b/"},
      {"GET", "/a/b/c", 200, "exact"},
      {"HEAD", "/a/b/c", 200, "exact"},
      {"GET", "/a/", 404, "Nothing is here.\n"},  // a prefix needs something after it
      {"GET", "/b", 404, "Nothing is here.\n"},
      {"POST", "/batch", 200, "batch"},
      {"GET", "/batch", 405, "Method GET is not allowed here; allowed: POST.\n"},
      {"DELETE", "/a/x", 405, "Method DELETE is not allowed here; allowed: GET, HEAD.\n"},
  };
  for (const Case& c : cases) {
    const Response response = router.answer(request_for(c.method, c.path));
    EXPECT_EQ(response.status, c.status) << c.method << " " << c.path;
    EXPECT_EQ(response.body, c.body) << c.method << " " << c.path;
  }
  EXPECT_EQ(router.answer(request_for("GET", "/batch")).header("Allow"), "POST");
}

TEST(Router, AnHttpErrorIsAnsweredWithItsMessageAndAnythingElseWithoutItsText) {
  Router router;
  std::string told;
  // The hook gets a view of the exception's text, so told keeps its own copy to compare later.
  router.on_internal_error = [&](std::string_view what) { told = what; };
  // The return type is spelled out because a lambda that only throws would be deduced as returning
  // void.
  router.add("GET", "/refused", [](const Request&) -> Response { throw HttpError(400, "No such thing."); });
  router.add("GET", "/broken",
             [](const Request&) -> Response { throw std::runtime_error("secret /etc/passwd at 0x7ffd"); });
  // An int has no what() and a catch of std::exception alone would miss it, yet it must still end
  // as a 500.
  router.add("GET", "/odd", [](const Request&) -> Response { throw 42; });

  const Response refused = router.answer(request_for("GET", "/refused"));
  EXPECT_EQ(refused.status, 400);
  EXPECT_EQ(refused.body, "No such thing.\n");
  EXPECT_EQ(refused.header("Content-Type"), "text/plain; charset=utf-8");

  const Response broken = router.answer(request_for("GET", "/broken"));
  EXPECT_EQ(broken.status, 500);
  EXPECT_EQ(broken.body, "Internal error.\n");
  EXPECT_EQ(told, "secret /etc/passwd at 0x7ffd");

  const Response odd = router.answer(request_for("GET", "/odd"));
  EXPECT_EQ(odd.status, 500);
  EXPECT_EQ(odd.body, "Internal error.\n");
}

}  // namespace
}  // namespace zebrant::http
