/*
 * Splits a listen address at its last colon; the settings change only once both halves have passed
 * every check.
 */
#include "http/server_settings.hpp"

#include <charconv>
#include <stdexcept>
#include <string>

namespace zebrant::http {

void parse_listen_address(std::string_view text, ServerSettings& settings) {
  const auto refuse = [&] {
    return std::invalid_argument("Cannot listen on '" + std::string(text) +
                                 "': give an address and a port, such as 127.0.0.1:8081 or [::1]:8081.");
  };
  // The last colon, as an IPv6 address has colons of its own: "[::1]:8081" splits into "[::1]" and
  // "8081".
  const std::size_t colon = text.rfind(':');
  if (colon == std::string_view::npos || colon == 0) throw refuse();
  std::string_view address = text.substr(0, colon);
  const std::string_view port = text.substr(colon + 1);
  if (address.front() == '[') {
    if (address.size() < 3 || address.back() != ']') throw refuse();
    address = address.substr(1, address.size() - 2);
  } else if (address.find(':') != std::string_view::npos) {
    throw refuse();  // an IPv6 address goes in brackets
  }
  unsigned value = 0;
  const auto [end, error] = std::from_chars(port.data(), port.data() + port.size(), value);
  // from_chars stops at the first character that is no digit without reporting an error, so only
  // the comparison of `end` refuses "80x".
  if (port.empty() || error != std::errc() || end != port.data() + port.size() || value > 65535)
    throw refuse();
  settings.address = std::string(address);
  settings.port = static_cast<unsigned short>(value);
}

}  // namespace zebrant::http
