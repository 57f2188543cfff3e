// Writer options and constructor options: an ordered map from option name to a
// value that is a number, a boolean or a text.
#pragma once

#include <concepts>
#include <cstdint>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace zebrant {

// One option value. Whole numbers and fractional numbers are both numbers;
// the distinction is kept so that a whole number prints without a fraction.
class OptionValue {
 public:
  OptionValue(bool value) : value_(value) {}
  // Any whole number type, so that sizes and counts need no cast.
  template <std::integral T>
  requires(!std::same_as<T, bool>) OptionValue(T value) : value_(to_int64(value)) {}
  OptionValue(double value) : value_(value) {}
  // Throws std::invalid_argument for a null pointer.
  OptionValue(const char* value);
  OptionValue(std::nullptr_t) = delete;
  OptionValue(std::string value) : value_(std::move(value)) {}
  OptionValue(std::string_view value) : value_(std::string(value)) {}

  bool is_bool() const { return std::holds_alternative<bool>(value_); }
  bool is_number() const {
    return std::holds_alternative<std::int64_t>(value_) || std::holds_alternative<double>(value_);
  }
  bool is_integer() const { return std::holds_alternative<std::int64_t>(value_); }
  bool is_text() const { return std::holds_alternative<std::string>(value_); }

  // Typed access; each throws std::invalid_argument naming `option` when the
  // value has another kind.
  bool as_bool(std::string_view option = "option") const;
  double as_number(std::string_view option = "option") const;
  std::int64_t as_integer(std::string_view option = "option") const;
  const std::string& as_text(std::string_view option = "option") const;

  // Locale-independent text form: "true"/"false", shortest round-trip number, or the text.
  std::string to_string() const;

  friend bool operator==(const OptionValue&, const OptionValue&) = default;

 private:
  template <std::integral T>
  static std::int64_t to_int64(T value) {
    if (!std::in_range<std::int64_t>(value)) throw std::out_of_range("An option value is too large.");
    return static_cast<std::int64_t>(value);
  }

  std::variant<bool, std::int64_t, double, std::string> value_;
};

// An ordered name -> value map. Setting an existing name replaces its value in
// place; a new name is added behind the others.
class Options {
 public:
  using Entry = std::pair<std::string, OptionValue>;

  Options() = default;
  Options(std::initializer_list<Entry> entries);

  void set(std::string name, OptionValue value);
  // Lays every entry of `other` over this map, in `other`'s order.
  void update(const Options& other);

  const OptionValue* find(std::string_view name) const;
  bool contains(std::string_view name) const { return find(name) != nullptr; }
  std::size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }

  auto begin() const { return entries_.begin(); }
  auto end() const { return entries_.end(); }

  friend bool operator==(const Options&, const Options&) = default;

 private:
  std::vector<Entry> entries_;
};

using WriterOptions = Options;
using ConstructorOptions = Options;

}  // namespace zebrant
