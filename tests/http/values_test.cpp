// The plain values of the HTTP layer: escaping for messages, query decoding,
// listen addresses and headers that cannot be split.
#include <gtest/gtest.h>

#include <stdexcept>

#include "core/shown_text.hpp"
#include "http/http_error.hpp"
#include "http/message.hpp"
#include "http/query.hpp"
#include "http/server_settings.hpp"

namespace zebrant::http {
namespace {

TEST(ParseQuery, DecodesNamesAndValuesInOrder) {
  // Pairs are split before they are decoded, so %26 and %3D end up inside the value as "a&b=c"
  // instead of starting a new pair. The empty piece between "&&" gives no pair, and a name without
  // "=" gets an empty value.
  const QueryPairs pairs = parse_query("data=KRT%20000+417&dpi=600&&verify&text=a%26b%3Dc");
  const QueryPairs expected = {{"data", "KRT 000 417"}, {"dpi", "600"}, {"verify", ""}, {"text", "a&b=c"}};
  EXPECT_EQ(pairs, expected);
  // The length 3 is passed because the expected text starts with a NUL, where a plain C string
  // would end.
  EXPECT_EQ(parse_query("data=%00%0D%0A")[0].second, std::string("\0\r\n", 3));
}

TEST(ParseQuery, RefusesBadEscapesWith400) {
  for (const char* query : {"data=%", "data=%4", "data=%G0", "%zz=1"}) {
    try {
      parse_query(query);
      ADD_FAILURE() << query;
    } catch (const HttpError& error) {
      EXPECT_EQ(error.status(), 400) << query;
    }
  }
}

TEST(PercentEncoded, RoundTripsEveryByte) {
  std::string all;
  // The counter is an int because an unsigned char would wrap from 255 to 0 and never end the
  // loop.
  for (int byte = 0; byte < 256; ++byte) all += static_cast<char>(byte);
  EXPECT_EQ(percent_decoded(percent_encoded(all), true), all);
  EXPECT_EQ(percent_encoded("a b/c"), "a%20b%2Fc");
}

TEST(ParseListenAddress, TakesIpv4AndBracketedIpv6AndRefusesTheRest) {
  ServerSettings settings;
  parse_listen_address("0.0.0.0:80", settings);
  EXPECT_EQ(settings.address, "0.0.0.0");
  EXPECT_EQ(settings.port, 80);
  parse_listen_address("[::1]:8081", settings);
  EXPECT_EQ(settings.address, "::1");
  EXPECT_EQ(settings.port, 8081);
  // 65536 is one above the highest port, and an IPv6 address without brackets is refused because
  // its last colon could belong to the address or to the port.
  for (const char* bad : {"8081", ":8081", "127.0.0.1", "127.0.0.1:", "127.0.0.1:65536", "127.0.0.1:80x",
                          "::1:8081", "[::1:8081", "[]:80", "127.0.0.1:-1"}) {
    try {
      parse_listen_address(bad, settings);
      ADD_FAILURE() << bad;
    } catch (const std::invalid_argument& error) {
      EXPECT_EQ(std::string(error.what()), "Cannot listen on '" + std::string(bad) +
                                               "': give an address and a port, such as 127.0.0.1:8081 or "
                                               "[::1]:8081.");
    }
  }
}

TEST(ResponseHeaders, RefuseAnythingThatCouldSplitThemAndReplaceByName) {
  Response response;
  for (const char* value : {"a\r\nSet-Cookie: x=1", "a\nb", "a\rb", "a\x01"}) {
    EXPECT_THROW(response.set("Content-Disposition", value), std::invalid_argument) << value;
  }
  EXPECT_THROW(response.set("Bad Name", "x"), std::invalid_argument);
  EXPECT_THROW(response.set("Bad:Name", "x"), std::invalid_argument);
  response.set("ETag", "\"1\"");
  response.set("etag", "\"2\"");
  // A size of 1 shows two things: "etag" replaced "ETag" despite the different case, and the six
  // refused calls above stored nothing.
  ASSERT_EQ(response.headers.size(), 1u);
  EXPECT_EQ(response.header("ETAG"), "\"2\"");
}

}  // namespace
}  // namespace zebrant::http
