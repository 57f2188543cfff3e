// The field rules work on code points, never on UTF-16 units, so a letter or
// digit outside the Basic Multilingual Plane counts as one character and is
// never cut in half. Character classes and case mapping come from ICU, as does
// the reading of whole numbers, so that all of them agree on one Unicode version.
#include "app/field_rules.hpp"

#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <stdexcept>

#include "app/label_sheet.hpp"
#include "app/whole_number.hpp"
#include "core/utf8.hpp"

namespace labrivo {
namespace {

constexpr std::size_t kHeaderLineLength = 50;
constexpr std::size_t kLetterCodeLength = 6;
constexpr std::size_t kNumberLength = 6;
constexpr std::size_t kPageCountLength = 3;
constexpr long long kMostPagesCounted = 1'000'000'000;  // far beyond three digits

using CodePoints = std::u32string;

// Bytes that are no valid UTF-8 become U+FFFD, which no rule treats as a letter or digit.
CodePoints code_points(std::string_view text) { return zebrant::utf8::decode(text); }

std::string text_of(const CodePoints& points, std::size_t count = CodePoints::npos) {
  return zebrant::utf8::encode(CodePoints(points.substr(0, count)));
}

bool is_letter(char32_t c) { return u_isalpha(static_cast<UChar32>(c)); }

bool is_numeric(char32_t c) { return u_getNumericValue(static_cast<UChar32>(c)) != U_NO_NUMERIC_VALUE; }

template <typename Predicate>
CodePoints only(const CodePoints& text, Predicate keep) {
  CodePoints kept;
  for (char32_t c : text)
    if (keep(c)) kept.push_back(c);
  return kept;
}

// Full upper-case mapping in the root locale: ß becomes SS, ŉ becomes ʼN.
CodePoints upper_case(const CodePoints& text) {
  icu::UnicodeString unicode = icu::UnicodeString::fromUTF32(reinterpret_cast<const UChar32*>(text.data()),
                                                             static_cast<int32_t>(text.size()));
  std::string upper;
  unicode.toUpper(icu::Locale::getRoot()).toUTF8String(upper);
  return code_points(upper);
}

// Characters outside the Basic Multilingual Plane take two UTF-16 units.
int utf16_length(const CodePoints& text) {
  int length = 0;
  for (char32_t c : text) length += c > 0xFFFF ? 2 : 1;
  return length;
}

// The characters from UTF-16 position `cursor` on; a character that the position
// splits counts as in front of it.
CodePoints after_cursor(const CodePoints& text, int cursor) {
  std::size_t i = 0;
  for (int units = 0; i < text.size() && units < cursor; ++i) units += text[i] > 0xFFFF ? 2 : 1;
  return text.substr(i);
}

std::string from_cursor_on(std::string_view text, int cursor) {
  return text_of(after_cursor(code_points(text), cursor));
}

std::string up_to_cursor(std::string_view text, int cursor) {
  const CodePoints points = code_points(text);
  return text_of(points, points.size() - after_cursor(points, cursor).size());
}

}  // namespace

std::string val0(std::string_view text) {
  return text_of(upper_case(only(code_points(text), is_letter)), kLetterCodeLength);
}

// The field always shows six characters: what an edit adds on the right pushes
// the leftmost character out, and what it removes lets a 0 in from the left.
// The length that decides the padding is that of the whole edited text, so a
// letter typed into six digits still pushes one digit out.
std::string val1(std::string_view text) {
  const CodePoints typed = code_points(text);
  const std::size_t padded_length = kNumberLength + 1;
  CodePoints padded(typed.size() < padded_length ? padded_length - typed.size() : 0, U'0');
  padded += only(typed, is_numeric);
  // The 2nd to 7th characters.
  const CodePoints kept = padded.size() > 1 ? padded.substr(1, kNumberLength) : CodePoints();
  std::string result(kept.size() != kNumberLength ? 1 : 0, '0');
  return result += text_of(kept);
}

std::string val2(std::string_view text) { return text_of(code_points(text), kHeaderLineLength); }

std::string val3(std::string_view text) { return text_of(code_points(text), kHeaderLineLength); }

std::string val4(std::string_view text) {
  return text_of(only(code_points(text), is_numeric), kPageCountLength);
}

int cursor_after(FieldRule rule, std::string_view text, int cursor) {
  cursor = std::clamp(cursor, 0, utf16_length(code_points(text)));
  const int length = utf16_length(code_points(rule(text)));
  if (rule == &val1) {
    // The number is right-aligned: keep the cursor in front of the same digits
    // that followed it, counted from the end.
    const int digits_after = utf16_length(only(code_points(from_cursor_on(text, cursor)), is_numeric));
    return std::max(0, length - digits_after);
  }
  // The other rules keep what they keep in order, so the rule of the text in
  // front of the cursor is exactly what stays in front of it.
  return std::min(length, utf16_length(code_points(rule(up_to_cursor(text, cursor)))));
}

// The page count is read as a run reads it, so the line never promises a run
// that the engine would refuse to start.
std::string count_line(std::string_view page_count, int labels_per_page) {
  long long pages = 0;
  try {
    pages = read_whole_number(page_count, "Number of pages", kMostPagesCounted);
  } catch (const std::invalid_argument&) {
    return "     0 barcodes will be generated";
  }
  return "   " + std::to_string(pages * labels_per_page) + " barcodes will be generated";
}

std::string initial_count_line() { return std::to_string(kLabelsPerSheet) + " barcodes will be generated"; }

}  // namespace labrivo
