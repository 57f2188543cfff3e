// The codex family: Code 39, the German pharmacy number (PZN) built on it, and
// Code 128 with GS1-128. Tables live in charsets/code39 and charsets/code128.
#pragma once

#include <memory>
#include <string>
#include <string_view>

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
  static constexpr std::string_view name = "Code 39";

  explicit Code39(std::string code, std::shared_ptr<BaseWriter> writer = nullptr, bool add_checksum = true);

  // The check character of the current code.
  char calculate_checksum() const;

  std::string get_fullcode() const override { return code; }
  ModulePattern build() override;
  RenderOutput render(const std::optional<WriterOptions>& writer_options = std::nullopt,
                      const std::optional<std::string>& text = std::nullopt) override;
  std::string_view class_name() const override { return "Code39"; }

  // The code as encoded: upper case, check character included when one was added.
  std::string code;

 protected:
  struct AlreadyChecked {};
  // For subclasses whose code is valid Code 39 by construction.
  Code39(AlreadyChecked, std::string code, std::shared_ptr<BaseWriter> writer);
};

class PZN7 : public Code39 {
 public:
  static constexpr std::string_view name = "Pharmazentralnummer";
  static constexpr int digits = 6;

  explicit PZN7(std::string pzn, std::shared_ptr<BaseWriter> writer = nullptr);

  // The check digit of the current `pzn`.
  int calculate_checksum() const;

  std::string get_fullcode() const override { return "PZN-" + pzn; }
  std::string_view class_name() const override { return "PZN7"; }

  // The payload digits followed by the check digit.
  std::string pzn;

 protected:
  PZN7(std::string pzn, std::shared_ptr<BaseWriter> writer, int digits);
};

class PZN8 : public PZN7 {
 public:
  static constexpr int digits = 7;

  explicit PZN8(std::string pzn, std::shared_ptr<BaseWriter> writer = nullptr);
  std::string_view class_name() const override { return "PZN8"; }
};

// The short name under which the registry offers the seven-digit PZN.
using PZN = PZN7;

// --- Code 128 and GS1-128 ---

}  // namespace zebrant
