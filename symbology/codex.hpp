// The codex family: Code 39, the German pharmacy number (PZN) built on it, and
// Code 128 with GS1-128. Tables live in charsets/code39 and charsets/code128.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "symbology/base.hpp"

namespace zebrant {

// Symbology defaults of Code 39 and Code 128, in millimetres.
inline constexpr double MIN_SIZE = 0.2;
inline constexpr double MIN_QUIET_ZONE = 2.54;

// Raises IllegalCharacterError listing, in code order and repeats included,
// every character of `code` that `allowed` does not contain.
void check_code(std::string_view code, std::string_view name, std::u32string_view allowed);

class Code39 : public Barcode {
 public:
  static constexpr std::string_view exported_name = "Code39";
  static constexpr std::string_view name = "Code 39";

  explicit Code39(std::string code, std::shared_ptr<BaseWriter> writer = nullptr, bool add_checksum = true);

  // The check character of the current code.
  char calculate_checksum() const;

  std::string get_fullcode() const override { return code; }
  ModulePattern build() override;
  RenderOutput render(const std::optional<WriterOptions>& writer_options = std::nullopt,
                      const std::optional<std::string>& text = std::nullopt) override;
  std::string_view class_name() const override { return exported_name; }

  // The code as encoded: upper case, check character included when one was added.
  std::string code;

 protected:
  struct AlreadyChecked {};
  // For subclasses whose code is valid Code 39 by construction.
  Code39(AlreadyChecked, std::string code, std::shared_ptr<BaseWriter> writer);
};

class PZN7 : public Code39 {
 public:
  static constexpr std::string_view exported_name = "PZN7";
  static constexpr std::string_view name = "Pharmazentralnummer";
  static constexpr int digits = 6;

  explicit PZN7(std::string pzn, std::shared_ptr<BaseWriter> writer = nullptr);

  // The check digit of the current `pzn`.
  int calculate_checksum() const;

  std::string get_fullcode() const override { return "PZN-" + pzn; }
  std::string_view class_name() const override { return exported_name; }

  // The payload digits followed by the check digit.
  std::string pzn;

 protected:
  PZN7(std::string pzn, std::shared_ptr<BaseWriter> writer, int digits);
};

class PZN8 : public PZN7 {
 public:
  static constexpr std::string_view exported_name = "PZN8";
  static constexpr int digits = 7;

  explicit PZN8(std::string pzn, std::shared_ptr<BaseWriter> writer = nullptr);
  std::string_view class_name() const override { return exported_name; }
};

// The short name under which the registry offers the seven-digit PZN.
using PZN = PZN7;

// --- Code 128 and GS1-128 ---

// Code 128: ASCII text (codes 0 to 127) and the function characters FNC1 to FNC4,
// written in a code as U+00F1 to U+00F4 (UTF-8). The encoder picks code sets
// greedily, switching to set C for runs of four or more digits.
class Code128 : public Barcode {
 public:
  static constexpr std::string_view exported_name = "Code128";
  static constexpr std::string_view name = "Code 128";

  // An empty code is refused with BarcodeError: it would give a symbol without data.
  // (A GS1-128 code always holds its leading FNC1, so it is never empty.)
  explicit Code128(std::string code, std::shared_ptr<BaseWriter> writer = nullptr);

  std::string get_fullcode() const override { return code; }
  std::string str() const override { return code; }
  // Start code, switch and data values of a build; no check value, no stop.
  // Runs a build, so it moves the symbol's code-set state like `build` does.
  std::vector<int> encoded() { return _build(); }
  ModulePattern build() override;
  RenderOutput render(const std::optional<WriterOptions>& writer_options = std::nullopt,
                      const std::optional<std::string>& text = std::nullopt) override;
  std::string_view class_name() const override { return exported_name; }

  // The code as the caller passed it (for GS1-128, with the leading FNC1).
  std::string code;

 protected:
  Code128(std::string code, std::shared_ptr<BaseWriter> writer, std::string_view checked_name);

 private:
  std::vector<int> _build();
  std::vector<int> _maybe_switch_charset(const std::u32string& code_points, std::size_t pos);
  std::vector<int> _new_charset(char which);
  std::optional<int> _convert(char32_t character);
  static void _try_to_optimize(std::vector<int>& encoded);
  static int _calculate_checksum(const std::vector<int>& encoded);

  // The code set a build starts in: "B" at first, afterwards the set in which
  // the previous build ended.
  char _charset = 'B';
  // A digit read in set C that waits for its partner; empty between builds.
  std::string _buffer;
};

// GS1-128: a Code 128 symbol whose data, GS1 element strings, begins with FNC1.
class Gs1_128 : public Code128 {
 public:
  static constexpr std::string_view exported_name = "Gs1_128";
  static constexpr std::string_view name = "GS1-128";
  static constexpr std::string_view FNC1_CHAR = "\u00F1";

  // `code` is GS1 element strings, either as the symbol carries them, FNC1
  // (U+00F1) after data of variable length ("0109506000134352" "10AB\u00F1" "3712"),
  // or bracketed ("(01)09506000134352(10)AB(37)12"). Each AI is checked as
  // parse_gs1_elements does; a fault is a BarcodeError naming the AI.
  explicit Gs1_128(std::string code, std::shared_ptr<BaseWriter> writer = nullptr);

  // The code without the leading FNC1; a bracketed code as given.
  std::string get_fullcode() const override;
  std::string_view class_name() const override { return exported_name; }

 private:
  Gs1_128(std::string carried, std::string given, std::shared_ptr<BaseWriter> writer);
  std::string bracketed_;  // the code as given when it was bracketed
};

}  // namespace zebrant
