#include "symbology/codex.hpp"

#include <algorithm>

#include "symbology/charsets/code39.hpp"
#include "symbology/errors.hpp"
#include "symbology/utf8.hpp"

namespace zebrant {

void check_code(std::string_view code, std::string_view name, std::u32string_view allowed) {
  std::string wrong;
  for (char32_t c : utf8::decode(code)) {
    if (allowed.find(c) != std::u32string_view::npos) continue;
    if (!wrong.empty()) wrong += ", ";
    wrong += utf8::encode(c);
  }
  if (!wrong.empty()) {
    throw IllegalCharacterError("The following characters are not valid for " + std::string(name) + ": " +
                                wrong);
  }
}

namespace {

std::string ascii_upper(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; });
  return text;
}

const std::u32string& code39_alphabet() {
  static const std::u32string alphabet(code39::REF.begin(), code39::REF.end());
  return alphabet;
}

// `code` is a public field that a caller may have changed since construction:
// test it again before its characters index the table.
void require_code39(std::string_view code) { check_code(code, Code39::name, code39_alphabet()); }

}  // namespace

Code39::Code39(std::string code_, std::shared_ptr<BaseWriter> writer_, bool add_checksum)
    : code(ascii_upper(std::move(code_))) {
  check_code(code, name, code39_alphabet());
  if (add_checksum) code += calculate_checksum();
  set_writer(std::move(writer_));
}

Code39::Code39(AlreadyChecked, std::string code_, std::shared_ptr<BaseWriter> writer_)
    : code(std::move(code_)) {
  set_writer(std::move(writer_));
}

char Code39::calculate_checksum() const {
  require_code39(code);
  int sum = 0;
  for (char c : code) sum += code39::MAP[static_cast<unsigned char>(c)].index;
  return code39::REF[sum % 43];
}

ModulePattern Code39::build() {
  require_code39(code);
  std::string line;
  line.reserve(16 * code.size() + 31);
  line += code39::EDGE;
  for (char c : code) {
    line += code39::MIDDLE;
    line += code39::MAP[static_cast<unsigned char>(c)].pattern;
  }
  line += code39::MIDDLE;
  line += code39::EDGE;
  return {line};
}

RenderOutput Code39::render(const std::optional<WriterOptions>& writer_options,
                            const std::optional<std::string>& text) {
  WriterOptions options = {{"module_width", MIN_SIZE}, {"quiet_zone", MIN_QUIET_ZONE}};
  if (writer_options && !writer_options->empty()) options.update(*writer_options);
  return Barcode::render(options, text);
}

namespace {

// Cuts `input` to `digits` characters, tests it, and returns it followed by its
// check digit.
std::string pzn_with_check_digit(const std::string& input, int digits) {
  const std::string kept = input.substr(0, static_cast<std::size_t>(digits));
  if (kept.empty() || !std::all_of(kept.begin(), kept.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    throw IllegalCharacterError("PZN can only contain numbers.");
  }
  if (static_cast<int>(kept.size()) != digits) {
    throw NumberOfDigitsError("PZN must have " + std::to_string(digits) + " digits, not " +
                              std::to_string(kept.size()) + ".");
  }
  int sum = 0;
  for (std::size_t i = 0; i < kept.size(); ++i) sum += (kept[i] - '0') * static_cast<int>(i + 2);
  const int check = sum % 11;
  if (check == 10) throw BarcodeError("Checksum can not be 10 for PZN.");
  return kept + static_cast<char>('0' + check);
}

}  // namespace

PZN7::PZN7(std::string pzn_, std::shared_ptr<BaseWriter> writer_)
    : PZN7(std::move(pzn_), std::move(writer_), digits) {}

PZN7::PZN7(std::string pzn_, std::shared_ptr<BaseWriter> writer_, int digit_count)
    : Code39(AlreadyChecked{}, "PZN-" + pzn_with_check_digit(pzn_, digit_count), std::move(writer_)),
      pzn(code.substr(4)) {}

int PZN7::calculate_checksum() const {
  int sum = 0;
  const std::size_t payload = pzn.size() > 0 ? pzn.size() - 1 : 0;
  for (std::size_t i = 0; i < payload; ++i) sum += (pzn[i] - '0') * static_cast<int>(i + 2);
  const int check = sum % 11;
  if (check == 10) throw BarcodeError("Checksum can not be 10 for PZN.");
  return check;
}

PZN8::PZN8(std::string pzn_, std::shared_ptr<BaseWriter> writer_)
    : PZN7(std::move(pzn_), std::move(writer_), digits) {}

}  // namespace zebrant
