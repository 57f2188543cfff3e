/*
 * Finds and sets headers by name without regard to case, on a plain vector that keeps the order in
 * which names were first added. Setting checks both name and value first, then overwrites a match
 * in place or appends. The lookups return views into the stored strings, so a view must not
 * outlive its message or a change to that header.
 */
#include "http/message.hpp"

#include <strings.h>
#include <stdexcept>

namespace zebrant::http {

namespace {

bool same_name(std::string_view a, std::string_view b) {
  return a.size() == b.size() && ::strncasecmp(a.data(), b.data(), a.size()) == 0;
}

// Visible ASCII, blanks and tabs, and any byte of UTF-8 beyond ASCII.
bool safe_in_header(std::string_view text) {
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if ((byte < 0x20 && byte != '\t') || byte == 0x7f) return false;
  }
  return true;
}

}  // namespace

std::optional<std::string_view> Request::header(std::string_view name) const {
  for (const auto& [key, value] : headers) {
    if (same_name(key, name)) return value;
  }
  return std::nullopt;
}

void Response::set(std::string_view name, std::string_view value) {
  // Checked before anything is touched, so a throw leaves the headers as they were. A blank or
  // colon inside a name would move the point where the name ends.
  if (name.empty() || !safe_in_header(name) || name.find_first_of(" :") != std::string_view::npos ||
      !safe_in_header(value)) {
    throw std::invalid_argument("A header may hold no control characters.");
  }
  for (auto& [key, existing] : headers) {
    if (same_name(key, name)) {
      existing = value;
      return;
    }
  }
  headers.emplace_back(name, value);
}

std::optional<std::string_view> Response::header(std::string_view name) const {
  for (const auto& [key, value] : headers) {
    if (same_name(key, name)) return value;
  }
  return std::nullopt;
}

Response text_response(int status, std::string_view text) {
  Response response;
  response.status = status;
  response.set("Content-Type", "text/plain; charset=utf-8");
  response.body.reserve(text.size() + 1);
  response.body.append(text).push_back('\n');
  return response;
}

}  // namespace zebrant::http
