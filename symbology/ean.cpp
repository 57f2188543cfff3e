/*
 * Draws EAN-13 symbols and their JAN, EAN-8 and EAN-14 variants, and lays out the text printed
 * with them. Every constructor here ends in one shared EuropeanArticleNumber13 constructor, which
 * keeps the data digits, appends a check digit and stores the result in ean. Building turns ean
 * into modules, while the presentation places guards, digits and marks at offsets counted in those
 * same modules, so a change to one has to be matched in the other.
 */
#include "symbology/ean.hpp"

#include <algorithm>
#include <charconv>
#include <stdexcept>

#include "core/digits.hpp"
#include "core/utf8.hpp"
#include "symbology/charsets/ean.hpp"
#include "symbology/errors.hpp"
#include "symbology/numeric.hpp"
#include "symbology/render_defaults.hpp"

namespace zebrant {

namespace {

constexpr std::string_view kLabel = "EAN";

bool read_no_checksum(const ConstructorOptions& options) {
  const OptionValue* value = options.find("no_checksum");
  return value ? value->as_bool("no_checksum") : false;
}

// An option that is absent leaves the RetailOptions default in place. An add-on given as empty
// text still counts as given and goes on to be checked.
RetailOptions read_retail(const ConstructorOptions& options) {
  RetailOptions retail;
  if (const OptionValue* value = options.find("guard_bars")) retail.guard_bars = value->as_bool("guard_bars");
  if (const OptionValue* value = options.find("addon")) retail.addon = value->as_text("addon");
  return retail;
}

// EAN-13's start, centre and end guards; EAN-8's.
const std::vector<ModuleRange> kEan13Guards = {{0, 3}, {45, 5}, {92, 3}};
const std::vector<ModuleRange> kEan8Guards = {{0, 3}, {31, 5}, {64, 3}};
// EAN-13 is 3 + 6*7 + 5 + 6*7 + 3 = 95 modules and EAN-8 is 3 + 4*7 + 5 + 4*7 + 3 = 67. The guard
// offsets above are partial sums of these, such as 3 + 42 = 45 for the EAN-13 centre.
constexpr std::size_t kEan13Modules = 95, kEan8Modules = 67;

// The check character that a code brings after its `width` data digits, under
// `no_checksum`: taken as given, "0" when the code brings none. It must be a
// digit, since the bars are drawn from it.
char given_check_digit(std::string_view code, std::size_t width) {
  // Decoded first so that width counts characters, not bytes. With a width of 12 the 13th
  // character is taken, and anything after it is ignored.
  const std::u32string code_points = utf8::decode(code);
  if (code_points.size() <= width) return '0';
  if (!is_ascii_digit(code_points[width])) {
    throw IllegalCharacterError("EAN code can only contain numbers.");
  }
  return static_cast<char>(code_points[width]);
}

// Tests the JAN prefix and passes the code on.
std::string with_japanese_prefix(std::string jan) {
  const std::string prefix = utf8::first(jan, 3);
  unsigned number = 0;
  const auto [end, error] = std::from_chars(prefix.data(), prefix.data() + prefix.size(), number);
  // The whole prefix has to parse: "45x" yields 45 but stops before the x, so it is refused here.
  if (prefix.empty() || error != std::errc() || end != prefix.data() + prefix.size()) {
    throw std::invalid_argument("JAN country code must be a number, not '" + prefix + "'.");
  }
  const auto& valid = JapanArticleNumber::valid_country_codes;
  if (std::find(valid.begin(), valid.end(), static_cast<int>(number)) == valid.end()) {
    throw WrongCountryCodeError("Country code isn't between 450-460 or 490-500.");
  }
  return jan;
}

}  // namespace

std::string ean::guarded_halves(std::string_view digits, std::size_t half, std::string_view label) {
  std::string line(EDGE);
  for (std::size_t i = 0; i < half; ++i) line += CODES.A[numeric::digit_at(digits, i, label)];
  line += MIDDLE;
  for (std::size_t i = half; i < 2 * half; ++i) line += CODES.C[numeric::digit_at(digits, i, label)];
  line += EDGE;
  return line;
}

EuropeanArticleNumber13::EuropeanArticleNumber13(std::string ean_, std::shared_ptr<BaseWriter> writer_,
                                                 const ConstructorOptions& options)
    : EuropeanArticleNumber13(ean_, std::move(writer_), read_no_checksum(options), digits,
                              read_retail(options)) {}

EuropeanArticleNumber13::EuropeanArticleNumber13(std::string_view code, std::shared_ptr<BaseWriter> writer_,
                                                 bool no_checksum, std::size_t width,
                                                 const RetailOptions& retail)
    : ean(numeric::kept_digits(code, width, kLabel)), guard_bars(retail.guard_bars) {
  // The check digit is computed before the append, while ean holds the data digits alone. A call
  // made during construction resolves to this class's calculate_checksum, so the EAN-14 version is
  // not the one that runs here.
  ean += no_checksum ? given_check_digit(code, width) : static_cast<char>('0' + calculate_checksum());
  if (retail.addon) addon = ean::checked_addon(*retail.addon);
  set_writer(std::move(writer_));
}

int EuropeanArticleNumber13::calculate_checksum() const { return numeric::gs1_check_digit(ean); }

ModulePattern EuropeanArticleNumber13::build() {
  // The first digit gets no bars of its own; it only selects the sets for the next six. A leading
  // 4 selects "ABAABB", so the 2nd digit is drawn from set A and the 3rd from set B.
  const std::string_view sets = ean::LEFT_PATTERN[numeric::digit_at(ean, 0, kLabel)];
  std::string line(ean::EDGE);
  for (std::size_t k = 0; k < sets.size(); ++k)
    line += ean::CODES[sets[k]][numeric::digit_at(ean, k + 1, kLabel)];
  line += ean::MIDDLE;
  for (std::size_t i = 7; i < ean.size(); ++i) line += ean::CODES.C[numeric::digit_at(ean, i, kLabel)];
  line += ean::EDGE;
  return {line + ean::addon_modules(addon)};
}

// As the GS1 figures show: the first digit before the start guard, six under
// each half, ">" after the symbol or its add-on.
Presentation EuropeanArticleNumber13::presentation(const std::string& printed) const {
  Presentation shown;
  if (guard_bars) {
    shown.extended = kEan13Guards;
    shown.extension = ean::GUARD_EXTENSION;
  }
  // Digits are split into groups only when the printed text is the code itself; any other text has
  // no known place under the halves.
  const bool grouped = guard_bars && !printed.empty() && printed == ean;
  if (grouped) {
    shown.texts = {{ean.substr(0, 1), ean::OUTSIDE_DIGIT, TextRow::below, 1.0}};
    // The offsets are the centres of each half's first digit: 3 + 3.5 = 6.5 after the start guard,
    // and 45 + 5 + 3.5 = 53.5 after the centre guard.
    for (const auto& half : {ean::digits_under(std::string_view(ean).substr(1, 6), 6.5),
                             ean::digits_under(std::string_view(ean).substr(7, 6), 53.5)})
      shown.texts.insert(shown.texts.end(), half.begin(), half.end());
  }
  ean::describe_addon(shown, kEan13Modules, addon);
  if (!addon.empty() && !grouped) shown.text_line_modules = kEan13Modules;
  const std::size_t end = kEan13Modules + ean::addon_modules(addon).size();
  shown.marks = {{">", static_cast<double>(end) + ean::MARK_DISTANCE, TextRow::below, 1.0}};
  return shown;
}

RenderOutput EuropeanArticleNumber13::render(const std::optional<WriterOptions>& writer_options,
                                             const std::optional<std::string>& text) {
  return render_over_defaults(*this, {{"module_width", ean::size("SC2")}}, writer_options, text);
}

// The prefix is tested before the base constructor runs, so a wrong country code is reported ahead
// of faults in the remaining digits. The returned string lives until that constructor finishes,
// which keeps its view of the code valid.
JapanArticleNumber::JapanArticleNumber(std::string jan, std::shared_ptr<BaseWriter> writer_,
                                       const RetailOptions& retail)
    : EuropeanArticleNumber13(with_japanese_prefix(std::move(jan)), std::move(writer_), false, digits,
                              retail) {}

EuropeanArticleNumber8::EuropeanArticleNumber8(std::string ean_, std::shared_ptr<BaseWriter> writer_,
                                               bool guard_bars_)
    : EuropeanArticleNumber13(ean_, std::move(writer_), false, digits,
                              RetailOptions{guard_bars_, std::nullopt}) {}

ModulePattern EuropeanArticleNumber8::build() { return {ean::guarded_halves(ean, 4, kLabel)}; }

// As the GS1 figures show: four digits under each half, "<" and ">" in the quiet zones.
Presentation EuropeanArticleNumber8::presentation(const std::string& printed) const {
  Presentation shown;
  if (guard_bars) {
    shown.extended = kEan8Guards;
    shown.extension = ean::GUARD_EXTENSION;
    if (!printed.empty() && printed == ean) {
      shown.texts = ean::digits_under(std::string_view(ean).substr(0, 4), 6.5);
      // The right half starts at module 31 + 5 = 36, so its first digit is centred at 39.5.
      const auto right = ean::digits_under(std::string_view(ean).substr(4, 4), 39.5);
      shown.texts.insert(shown.texts.end(), right.begin(), right.end());
    }
  }
  // Both marks are set even without guard bars. The negative offset puts "<" left of the first
  // module.
  shown.marks = {{"<", -ean::MARK_DISTANCE, TextRow::below, 1.0},
                 {">", static_cast<double>(kEan8Modules) + ean::MARK_DISTANCE, TextRow::below, 1.0}};
  return shown;
}

EuropeanArticleNumber14::EuropeanArticleNumber14(std::string ean_, std::shared_ptr<BaseWriter> writer_,
                                                 const ConstructorOptions& options)
    : EuropeanArticleNumber13(ean_, std::move(writer_), read_no_checksum(options), digits) {}

// Counting from the left, the 1st, 3rd, ..., 13th digits weigh 3 and the 2nd,
// 4th, ..., 12th weigh 1: the GS1 weights of thirteen data digits.
int EuropeanArticleNumber14::calculate_checksum() const {
  // The cut leaves out the check digit already appended to ean. For 0950600013435 the weighted sum
  // is 78, which gives check digit 2.
  return numeric::gs1_check_digit(std::string_view(ean).substr(0, digits));
}

}  // namespace zebrant
