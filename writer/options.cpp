/*
 * Stores each option as a tagged value and checks its kind on reading, so a wrong kind surfaces as
 * an exception naming the option and what it expects. Options keeps its entries in a vector and
 * scans it by name, which preserves insertion order. Building from a list and merging both go
 * through set, so names stay unique and the last value wins.
 */
#include "writer/options.hpp"

#include <charconv>
#include <stdexcept>

namespace zebrant {

namespace {

[[noreturn]] void wrong_kind(std::string_view option, std::string_view expected) {
  throw std::invalid_argument("The option " + std::string(option) + " expects " + std::string(expected) +
                              ".");
}

}  // namespace

OptionValue::OptionValue(const char* value) {
  if (value == nullptr) throw std::invalid_argument("An option text must not be a null pointer.");
  value_ = std::string(value);
}

bool OptionValue::as_bool(std::string_view option) const {
  if (const auto* value = std::get_if<bool>(&value_)) return *value;
  wrong_kind(option, "true or false");
}

double OptionValue::as_number(std::string_view option) const {
  // Whole numbers beyond 2^53 in size may be rounded here.
  if (const auto* value = std::get_if<std::int64_t>(&value_)) return static_cast<double>(*value);
  if (const auto* value = std::get_if<double>(&value_)) return *value;
  wrong_kind(option, "a number");
}

std::int64_t OptionValue::as_integer(std::string_view option) const {
  // A double is refused even when whole: 3.0 throws.
  if (const auto* value = std::get_if<std::int64_t>(&value_)) return *value;
  wrong_kind(option, "a whole number");
}

const std::string& OptionValue::as_text(std::string_view option) const {
  if (const auto* value = std::get_if<std::string>(&value_)) return *value;
  wrong_kind(option, "a text");
}

std::string OptionValue::to_string() const {
  if (const auto* value = std::get_if<bool>(&value_)) return *value ? "true" : "false";
  if (const auto* value = std::get_if<std::string>(&value_)) return *value;
  char buffer[64];
  std::to_chars_result result{};
  if (const auto* value = std::get_if<std::int64_t>(&value_)) {
    result = std::to_chars(buffer, buffer + sizeof buffer, *value);
  } else {
    result = std::to_chars(buffer, buffer + sizeof buffer, std::get<double>(value_));
  }
  // std::to_chars writes no terminator, so the length comes from its end pointer. A double 2.0
  // gives "2", like the integer 2.
  return std::string(buffer, result.ptr);
}

Options::Options(std::initializer_list<Entry> entries) {
  for (const auto& [name, value] : entries) set(name, value);
}

void Options::set(std::string name, OptionValue value) {
  for (auto& entry : entries_) {
    if (entry.first == name) {
      entry.second = std::move(value);
      return;
    }
  }
  entries_.emplace_back(std::move(name), std::move(value));
}

void Options::update(const Options& other) {
  for (const auto& [name, value] : other) set(name, value);
}

const OptionValue* Options::find(std::string_view name) const {
  for (const auto& entry : entries_) {
    // Points into the vector, so a later set that adds a name can leave it dangling.
    if (entry.first == name) return &entry.second;
  }
  return nullptr;
}

}  // namespace zebrant
