#include "symbology/codex.hpp"

#include <algorithm>
#include <stdexcept>

#include "core/digits.hpp"
#include "core/shown_text.hpp"
#include "core/text_case.hpp"
#include "core/utf8.hpp"
#include "symbology/charsets/code128.hpp"
#include "symbology/charsets/code39.hpp"
#include "symbology/errors.hpp"
#include "symbology/gs1_elements.hpp"
#include "symbology/numeric.hpp"
#include "symbology/render_defaults.hpp"

namespace zebrant {

void check_code(std::string_view code, std::string_view name, std::u32string_view allowed) {
  std::string wrong;
  for (char32_t c : utf8::decode(code)) {
    if (allowed.find(c) != std::u32string_view::npos) continue;
    if (!wrong.empty()) wrong += ", ";
    wrong += shown_text(utf8::encode(c));  // a control character written out
  }
  if (!wrong.empty()) {
    throw IllegalCharacterError("The following characters are not valid for " + std::string(name) + ": " +
                                wrong);
  }
}

namespace {

const std::u32string& code39_alphabet() {
  static const std::u32string alphabet(code39::REF.begin(), code39::REF.end());
  return alphabet;
}

// `code` is a public field that a caller may have changed since construction:
// test it again before its characters index the table.
void require_code39(std::string_view code) { check_code(code, Code39::name, code39_alphabet()); }

}  // namespace

Code39::Code39(std::string code_, std::shared_ptr<BaseWriter> writer_, bool add_checksum)
    : code(ascii_upper(code_)) {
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

namespace {

// Code 39 and Code 128 share their writer-option defaults.
RenderOutput render_with_codex_defaults(Barcode& symbol, const std::optional<WriterOptions>& writer_options,
                                        const std::optional<std::string>& text) {
  return render_over_defaults(symbol, {{"module_width", MIN_SIZE}, {"quiet_zone", MIN_QUIET_ZONE}},
                              writer_options, text);
}

}  // namespace

RenderOutput Code39::render(const std::optional<WriterOptions>& writer_options,
                            const std::optional<std::string>& text) {
  return render_with_codex_defaults(*this, writer_options, text);
}

namespace {

// Digit i (from 0) of `payload` weighs i + 2; the check digit is the sum mod 11.
// A sum that leaves 10 has no check digit, so its payload is refused.
int pzn_check_digit(std::string_view payload) {
  int sum = 0;
  for (std::size_t i = 0; i < payload.size(); ++i) sum += (payload[i] - '0') * static_cast<int>(i + 2);
  const int check = sum % 11;
  if (check == 10) throw BarcodeError("Checksum can not be 10 for PZN.");
  return check;
}

// Cuts `input` to `digits` characters, tests it, and returns it followed by its
// check digit.
std::string pzn_with_check_digit(const std::string& input, int digits) {
  const std::string kept = input.substr(0, static_cast<std::size_t>(digits));
  if (kept.empty() || !all_digits(kept)) {
    throw IllegalCharacterError("PZN can only contain numbers.");
  }
  if (static_cast<int>(kept.size()) != digits) {
    throw NumberOfDigitsError("PZN must have " + std::to_string(digits) + " digits, not " +
                              std::to_string(kept.size()) + ".");
  }
  return kept + static_cast<char>('0' + pzn_check_digit(kept));
}

}  // namespace

PZN7::PZN7(std::string pzn_, std::shared_ptr<BaseWriter> writer_)
    : PZN7(std::move(pzn_), std::move(writer_), digits) {}

PZN7::PZN7(std::string pzn_, std::shared_ptr<BaseWriter> writer_, int digit_count)
    : Code39(AlreadyChecked{}, "PZN-" + pzn_with_check_digit(pzn_, digit_count), std::move(writer_)),
      pzn(code.substr(4)) {}

int PZN7::calculate_checksum() const {
  return pzn_check_digit(std::string_view(pzn).substr(0, pzn.empty() ? 0 : pzn.size() - 1));
}

PZN8::PZN8(std::string pzn_, std::shared_ptr<BaseWriter> writer_)
    : PZN7(std::move(pzn_), std::move(writer_), digits) {}

// --- Code 128 and GS1-128 ---

namespace {

const code128::CodeSet& code_set(char charset) {
  switch (charset) {
    case 'A':
      return code128::A;
    case 'B':
      return code128::B;
    default:
      return code128::C;
  }
}

int start_code(char charset) {
  for (const auto& [set, value] : code128::START_CODES) {
    if (set == charset) return value;
  }
  throw std::logic_error("Code 128 has no code set " + std::string(1, charset) + ".");
}

code128::Control switch_to(char charset) {
  switch (charset) {
    case 'A':
      return code128::Control::ToA;
    case 'B':
      return code128::Control::ToB;
    default:
      return code128::Control::ToC;
  }
}

// The value of `character` in set A or B. The encoder switches sets before every
// character, so a character outside the current set is a fault of the encoder.
int value_in(const code128::CodeSet& set, char32_t character) {
  const int value = set.find(character);
  if (value < 0) throw std::logic_error("Code 128 encoder: character outside the current code set.");
  return value;
}

// A Code 128 symbol without data scans as nothing useful, so an empty code is
// refused. (A GS1-128 code is never empty: it always holds its FNC1.)
std::string refuse_empty(std::string code, std::string_view name) {
  if (code.empty()) throw BarcodeError(std::string(name) + " can not encode an empty code.");
  return code;
}

// Whether at least four digits in a row start at `pos` (looking at ten characters).
bool look_next(const std::u32string& code_points, std::size_t pos) {
  const std::size_t end = std::min(code_points.size(), pos + 10);
  std::size_t digits = 0;
  while (pos + digits < end && is_ascii_digit(code_points[pos + digits])) ++digits;
  return digits > 3;
}

}  // namespace

Code128::Code128(std::string code_, std::shared_ptr<BaseWriter> writer_)
    : Code128(refuse_empty(std::move(code_), name), std::move(writer_), name) {}

Code128::Code128(std::string code_, std::shared_ptr<BaseWriter> writer_, std::string_view checked_name)
    : code(std::move(code_)) {
  check_code(code, checked_name, std::u32string_view(code128::ALL.data(), code128::ALL.size()));
  set_writer(std::move(writer_));
}

std::vector<int> Code128::_new_charset(char which) {
  const int switch_value = code_set(_charset).find(switch_to(which));
  if (switch_value < 0) throw std::logic_error("Code 128 encoder: no switch to the requested code set.");
  _charset = which;
  return {switch_value};
}

std::vector<int> Code128::_maybe_switch_charset(const std::u32string& code_points, std::size_t pos) {
  const char32_t character = code_points[pos];
  if (_charset == 'C') {
    if (is_ascii_digit(character)) return {};
    // Leaving set C prefers B; a digit still waiting is emitted on its own there.
    std::vector<int> codes = _new_charset(code128::B.contains(character) ? 'B' : 'A');
    if (!_buffer.empty()) {
      codes.push_back(value_in(code_set(_charset), static_cast<char32_t>(_buffer.front())));
      _buffer.clear();
    }
    return codes;
  }
  if (look_next(code_points, pos)) return _new_charset('C');
  const code128::CodeSet& current = code_set(_charset);
  const code128::CodeSet& other = _charset == 'A' ? code128::B : code128::A;
  if (!current.contains(character) && other.contains(character)) {
    return _new_charset(_charset == 'A' ? 'B' : 'A');
  }
  return {};
}

std::optional<int> Code128::_convert(char32_t character) {
  if (_charset != 'C') return value_in(code_set(_charset), character);
  if (const int value = code128::C.find(character); value >= 0) return value;
  if (!is_ascii_digit(character)) throw std::logic_error("Code 128 encoder: non-digit in code set C.");
  _buffer += static_cast<char>(character);
  if (_buffer.size() < 2) return std::nullopt;
  const int pair = (_buffer[0] - '0') * 10 + (_buffer[1] - '0');
  _buffer.clear();
  return pair;
}

void Code128::_try_to_optimize(std::vector<int>& encoded) {
  for (const auto& [switch_value, start] : code128::TO) {
    if (encoded.size() >= 2 && encoded[1] == switch_value) {
      encoded.erase(encoded.begin());
      encoded.front() = start;
      return;
    }
  }
}

std::vector<int> Code128::_build() {
  const std::u32string code_points = utf8::decode(code);
  std::vector<int> encoded = {start_code(_charset)};
  bool switched_before_first = false;
  for (std::size_t pos = 0; pos < code_points.size(); ++pos) {
    const std::vector<int> switches = _maybe_switch_charset(code_points, pos);
    if (pos == 0) switched_before_first = !switches.empty();
    encoded.insert(encoded.end(), switches.begin(), switches.end());
    if (const std::optional<int> value = _convert(code_points[pos])) encoded.push_back(*value);
  }
  // Data that ended in set C after an odd number of digits: the last one in set B.
  if (!_buffer.empty()) {
    const std::vector<int> switches = _new_charset('B');
    encoded.insert(encoded.end(), switches.begin(), switches.end());
    encoded.push_back(value_in(code128::B, static_cast<char32_t>(_buffer.front())));
    _buffer.clear();
  }
  // Only a switch made before the first character folds into the start code; a
  // data value there (FNC4 is 100 in set B) stays.
  if (switched_before_first) _try_to_optimize(encoded);
  return encoded;
}

int Code128::_calculate_checksum(const std::vector<int>& encoded) {
  // Reduced at every step so that no length of code can overflow the sum.
  int sum = encoded.front() % 103;
  for (std::size_t position = 1; position < encoded.size(); ++position) {
    sum = (sum + encoded[position] * static_cast<int>(position % 103)) % 103;
  }
  return sum;
}

ModulePattern Code128::build() {
  std::vector<int> encoded = _build();
  encoded.push_back(_calculate_checksum(encoded));
  std::string line;
  line.reserve(11 * encoded.size() + 13);
  for (int value : encoded) line += code128::CODES.at(static_cast<std::size_t>(value));
  line += code128::STOP;
  line += code128::FINAL_BAR;
  return {line};
}

RenderOutput Code128::render(const std::optional<WriterOptions>& writer_options,
                             const std::optional<std::string>& text) {
  return render_with_codex_defaults(*this, writer_options, text);
}

namespace {

// The bracketed form "(01)09506000134352(10)AB" as the symbol carries it,
// FNC1 after data of variable length; empty for a code given as carried.
std::string carried_form_of(std::string_view bracketed) {
  if (!bracketed.starts_with('(')) return {};
  return gs1_element_string(parse_gs1_elements(bracketed), Gs1_128::FNC1_CHAR);
}

}  // namespace

Gs1_128::Gs1_128(std::string code_, std::shared_ptr<BaseWriter> writer_)
    : Gs1_128(carried_form_of(code_), code_, std::move(writer_)) {}

Gs1_128::Gs1_128(std::string carried, std::string given, std::shared_ptr<BaseWriter> writer_)
    : Code128(std::string(FNC1_CHAR) + (carried.empty() ? given : carried), std::move(writer_), name),
      bracketed_(carried.empty() ? std::string() : std::move(given)) {
  const std::string_view data = std::string_view(code).substr(FNC1_CHAR.size());
  if (data.empty()) throw BarcodeError(std::string(name) + " can not encode an empty code.");
  if (bracketed_.empty()) parse_gs1_element_string(data, FNC1_CHAR);
}

std::string Gs1_128::get_fullcode() const {
  return bracketed_.empty() ? code.substr(FNC1_CHAR.size()) : bracketed_;
}

}  // namespace zebrant
