/*
 * Turns a batch code into an output name by one left-to-right scan of a pattern, and finds two
 * codes that would get the same name. The duplicate search runs the same pattern object over the
 * source up to twice, so every reopening must give the same codes with the same line numbers.
 */
#include "symbology/batch_names.hpp"

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <vector>

#include "core/utf8.hpp"

namespace zebrant {

namespace {

constexpr std::string_view kLine = "{line}";
constexpr std::string_view kCode = "{code}";

bool is_safe(char32_t c) {
  return (c >= U'A' && c <= U'Z') || (c >= U'a' && c <= U'z') || (c >= U'0' && c <= U'9') || c == U'-' ||
         c == U'_' || c == U'.';
}

// Zero counts as one digit; 1200 gives 4.
std::size_t digits_of(std::size_t number) {
  std::size_t digits = 1;
  for (; number >= 10; number /= 10) ++digits;
  return digits;
}

}  // namespace

std::string file_name_safe(std::string_view code) {
  std::string safe;
  safe.reserve(code.size());
  for (std::size_t at = 0; at < code.size();) {
    const utf8::Character c = utf8::decode_at(code, at);
    safe += c.length > 0 && is_safe(c.code_point) ? static_cast<char>(c.code_point) : '_';
    // A byte that does not decode has length 0, so stepping by 1 keeps the loop moving.
    at += c.length > 0 ? c.length : 1;
  }
  return safe;
}

BatchNamePattern::BatchNamePattern(std::string pattern, std::size_t last_line)
    : pattern_(std::move(pattern)),
      width_(digits_of(last_line)),
      uses_line_(pattern_.find(kLine) != std::string::npos),
      uses_code_(pattern_.find(kCode) != std::string::npos) {}

std::string BatchNamePattern::operator()(const BatchCode& code) const {
  std::string name;
  for (std::size_t at = 0; at < pattern_.size();) {
    const std::string_view rest = std::string_view(pattern_).substr(at);
    if (rest.starts_with(kLine)) {
      const std::string number = std::to_string(code.line);
      if (number.size() < width_) name.append(width_ - number.size(), '0');
      name += number;
      at += kLine.size();
    } else if (rest.starts_with(kCode)) {
      name += file_name_safe(code.code);
      at += kCode.size();
    } else {
      name += pattern_[at++];
    }
  }
  return name;
}

std::optional<std::pair<std::size_t, std::size_t>> first_shared_name(
    const BatchNamePattern& name, const std::function<BatchSource()>& reopen) {
  if (name.uses_line()) return std::nullopt;
  // Pass one: the hash of every name.
  std::vector<std::pair<std::size_t, std::size_t>> hashes;  // (hash, line)
  {
    const BatchSource next = reopen();
    while (std::optional<BatchCode> code = next()) {
      hashes.emplace_back(std::hash<std::string>{}(name(*code)), code->line);
    }
  }
  // Sorting puts equal hashes side by side, so comparing neighbours finds every group.
  std::sort(hashes.begin(), hashes.end());
  std::set<std::size_t> suspects;  // lines whose hash another line shares
  for (std::size_t i = 1; i < hashes.size(); ++i) {
    if (hashes[i].first == hashes[i - 1].first) {
      suspects.insert(hashes[i - 1].second);
      suspects.insert(hashes[i].second);
    }
  }
  if (suspects.empty()) return std::nullopt;
  hashes = {};
  // Pass two: the suspects' names compared whole, in input order.
  std::map<std::string, std::size_t> first_line_of;
  const BatchSource next = reopen();
  while (std::optional<BatchCode> code = next()) {
    if (!suspects.contains(code->line)) continue;
    // `emplace` keeps the earlier line when the name exists: names a, b, a return (1, 3).
    const auto [at, fresh] = first_line_of.emplace(name(*code), code->line);
    if (!fresh) return std::pair(at->second, code->line);
  }
  return std::nullopt;
}

}  // namespace zebrant
