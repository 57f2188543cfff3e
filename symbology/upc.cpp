#include "symbology/upc.hpp"

#include "symbology/ean.hpp"
#include "symbology/numeric.hpp"
#include "symbology/render_defaults.hpp"

namespace zebrant {

namespace {

constexpr std::string_view kLabel = "UPC";
constexpr std::size_t kModules = 95;
// The guards with the first and the last symbol character: their bars reach down.
const std::vector<ModuleRange> kLongBars = {{0, 10}, {45, 5}, {85, 10}};
// The type of the first and last digits, printed outside the guards.
constexpr double kOuterDigitScale = 0.75;

}  // namespace

UniversalProductCodeA::UniversalProductCodeA(std::string upc_, std::shared_ptr<BaseWriter> writer_,
                                             bool make_ean, const RetailOptions& retail)
    : upc(numeric::kept_digits(upc_, digits, kLabel)), ean(make_ean), guard_bars(retail.guard_bars) {
  upc += static_cast<char>('0' + calculate_checksum());
  if (retail.addon) addon = ean::checked_addon(*retail.addon);
  set_writer(std::move(writer_));
}

int UniversalProductCodeA::calculate_checksum() const {
  return numeric::gs1_check_digit(std::string_view(upc).substr(0, digits));
}

// UPC-A is the EAN-13 symbol of "0" and its twelve digits, whose left half then
// takes set A only: its left- and right-hand patterns are EAN sets A and C.
ModulePattern UniversalProductCodeA::build() {
  return {ean::guarded_halves(upc, 6, kLabel) + ean::addon_modules(addon)};
}

// As the GS1 figures show: the first digit before the start guard and the
// last after the end guard in smaller type, five under each half.
Presentation UniversalProductCodeA::presentation(const std::string& printed) const {
  // Shown as its EAN-13 number, the symbol looks like that EAN-13 symbol.
  if (ean) {
    ConstructorOptions look{{"guard_bars", guard_bars}};
    if (!addon.empty()) look.set("addon", addon);
    return EuropeanArticleNumber13(get_fullcode(), writer, look).presentation(printed);
  }
  Presentation shown;
  if (guard_bars) {
    shown.extended = kLongBars;
    shown.extension = ean::GUARD_EXTENSION;
  }
  const bool grouped = guard_bars && !printed.empty() && printed == get_fullcode();
  if (grouped) {
    const std::string_view digits = upc;
    shown.texts = {{std::string(digits.substr(0, 1)), ean::OUTSIDE_DIGIT, TextRow::below, kOuterDigitScale}};
    for (const auto& half :
         {ean::digits_under(digits.substr(1, 5), 13.5), ean::digits_under(digits.substr(6, 5), 53.5)})
      shown.texts.insert(shown.texts.end(), half.begin(), half.end());
    shown.texts.push_back({std::string(digits.substr(11, 1)),
                           static_cast<double>(kModules) - ean::OUTSIDE_DIGIT, TextRow::below,
                           kOuterDigitScale});
  }
  ean::describe_addon(shown, kModules, addon);
  if (!addon.empty() && !grouped) shown.text_line_modules = kModules;
  return shown;
}

RenderOutput UniversalProductCodeA::render(const std::optional<WriterOptions>& writer_options,
                                           const std::optional<std::string>& text) {
  return render_over_defaults(*this, {{"module_width", ean::size("SC2")}}, writer_options, text);
}

}  // namespace zebrant
