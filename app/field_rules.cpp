// The field rules work on code points, never on UTF-16 units, so a letter or
// digit outside the Basic Multilingual Plane counts as one character and is
// never cut in half. Character classes and case mapping come from ICU, so that
// all three agree on one Unicode version.
#include "app/field_rules.hpp"

#include "app/label_sheet.hpp"
#include "app/whole_number.hpp"

#include <unicode/uchar.h>
#include <unicode/ustring.h>
#include <QList>

#include <algorithm>
#include <stdexcept>
#include <vector>

namespace labrivo {
namespace {

constexpr int kHeaderLineLength = 50;
constexpr int kLetterCodeLength = 6;
constexpr int kNumberLength = 6;
constexpr int kPageCountLength = 3;
constexpr long long kMostPagesCounted = 1'000'000'000;  // far beyond three digits

using CodePoints = std::vector<char32_t>;

CodePoints code_points(const QString& text) {
  CodePoints points;
  for (char32_t c : text.toUcs4()) points.push_back(c);
  return points;
}

// Built character by character: QString::fromUcs4 decodes UTF-32 and drops a
// leading U+FEFF as a byte order mark, which would cut it from a field.
QString from_code_points(const CodePoints& points, std::size_t count) {
  count = std::min(count, points.size());
  QString text;
  text.reserve(static_cast<qsizetype>(count));
  for (std::size_t i = 0; i < count; ++i) text.append(QChar::fromUcs4(points[i]));
  return text;
}

QString first(const QString& text, std::size_t count) { return from_code_points(code_points(text), count); }

bool is_letter(char32_t c) { return u_isalpha(static_cast<UChar32>(c)); }

bool is_numeric(char32_t c) { return u_getNumericValue(static_cast<UChar32>(c)) != U_NO_NUMERIC_VALUE; }

template <typename Predicate>
QString only(const QString& text, Predicate keep) {
  CodePoints kept;
  for (char32_t c : code_points(text))
    if (keep(c)) kept.push_back(c);
  return from_code_points(kept, kept.size());
}

// Full upper-case mapping in the root locale: ß becomes SS, ŉ becomes ʼN.
QString upper_case(const QString& text) {
  const auto* source = reinterpret_cast<const UChar*>(text.utf16());
  UErrorCode status = U_ZERO_ERROR;
  const int32_t length = u_strToUpper(nullptr, 0, source, static_cast<int32_t>(text.size()), "", &status);
  QString upper(length, Qt::Uninitialized);
  status = U_ZERO_ERROR;
  u_strToUpper(reinterpret_cast<UChar*>(upper.data()), length, source, static_cast<int32_t>(text.size()), "",
               &status);
  return U_SUCCESS(status) ? upper : text.toUpper();
}

int utf16_length(const QString& text) { return static_cast<int>(text.size()); }

}  // namespace

QString val0(const QString& text) { return first(upper_case(only(text, is_letter)), kLetterCodeLength); }

// The field always shows six characters: what an edit adds on the right pushes
// the leftmost character out, and what it removes lets a 0 in from the left.
// The length that decides the padding is that of the whole edited text, so a
// letter typed into six digits still pushes one digit out.
QString val1(const QString& text) {
  const CodePoints typed = code_points(text);
  const std::size_t padded_length = kNumberLength + 1;
  CodePoints padded(typed.size() < padded_length ? padded_length - typed.size() : 0, U'0');
  for (char32_t c : typed)
    if (is_numeric(c)) padded.push_back(c);
  CodePoints kept;  // the 2nd to 7th characters
  for (std::size_t i = 1; i < padded.size() && i < padded_length; ++i) kept.push_back(padded[i]);
  QString result = from_code_points(kept, kept.size());
  if (kept.size() != kNumberLength) result.prepend(QLatin1Char('0'));
  return result;
}

QString val2(const QString& text) { return first(text, kHeaderLineLength); }

QString val3(const QString& text) { return first(text, kHeaderLineLength); }

QString val4(const QString& text) { return first(only(text, is_numeric), kPageCountLength); }

int cursor_after(FieldRule rule, const QString& text, int cursor) {
  cursor = std::clamp(cursor, 0, utf16_length(text));
  const int length = utf16_length(rule(text));
  if (rule == &val1) {
    // The number is right-aligned: keep the cursor in front of the same digits
    // that followed it, counted from the end.
    const int digits_after = utf16_length(only(text.mid(cursor), is_numeric));
    return std::max(0, length - digits_after);
  }
  // The other rules keep what they keep in order, so the rule of the text in
  // front of the cursor is exactly what stays in front of it.
  return std::min(length, utf16_length(rule(text.left(cursor))));
}

// The page count is read as a run reads it, so the line never promises a run
// that the engine would refuse to start.
QString count_line(const QString& page_count) {
  long long pages = 0;
  try {
    pages = read_whole_number(page_count.toStdString(), "Number of pages", kMostPagesCounted);
  } catch (const std::invalid_argument&) {
    return QStringLiteral("     0 barcodes will be generated");
  }
  return QStringLiteral("   %1 barcodes will be generated").arg(pages * kLabelsPerSheet);
}

QString initial_count_line() { return QStringLiteral("%1 barcodes will be generated").arg(kLabelsPerSheet); }

}  // namespace labrivo
