/*
 * Turns a string of digits into the single row of an Interleaved 2 of 5 symbol, and supplies the
 * bearer bars and size defaults it is drawn with. The constructor pads and tests its input before
 * it sets the writer, and build() passes the stored fields to the free function. That function
 * tests digits, parity and widths again, which matters because the fields are public and can
 * change after construction.
 */
#include "symbology/itf.hpp"

#include <algorithm>
#include <stdexcept>

#include "core/digits.hpp"
#include "symbology/charsets/itf.hpp"
#include "symbology/errors.hpp"
#include "symbology/numeric.hpp"
#include "symbology/render_defaults.hpp"

namespace zebrant {

namespace {

[[noreturn]] void not_numbers() { throw IllegalCharacterError("ITF code can only contain numbers."); }

void check_widths(int narrow, int wide) {
  // Widths below one module cannot be drawn (and a narrow width of 0 would
  // divide the module width by zero); the ratio itself is the caller's choice.
  if (narrow < 1 || wide < 1) {
    throw std::invalid_argument("ITF needs element widths of at least one module, not narrow " +
                                std::to_string(narrow) + " and wide " + std::to_string(wide) + ".");
  }
}

std::string with_even_length(std::string code) {
  if (code.empty() || !all_digits(code)) not_numbers();
  // Digits are drawn in pairs, so "123" becomes "0123"; a zero in front leaves the numeric value
  // unchanged.
  if (code.size() % 2 != 0) code.insert(code.begin(), '0');
  return code;
}

}  // namespace

std::string itf::interleaved_2_of_5(std::string_view digits, int narrow, int wide) {
  if (!all_digits(digits)) not_numbers();
  if (digits.size() % 2 != 0)
    throw std::invalid_argument("Interleaved 2 of 5 needs an even number of digits.");
  check_widths(narrow, wide);

  std::string elements(START);
  for (std::size_t i = 0; i < digits.size(); i += 2) {
    const std::string_view bars = CODES[static_cast<std::size_t>(digits[i] - '0')];
    const std::string_view spaces = CODES[static_cast<std::size_t>(digits[i + 1] - '0')];
    // Bars and spaces alternate, upper case marking a bar and lower case a space, so codes that
    // start with W and N give "Wn". With narrow 2 and wide 5 the loop below expands that to
    // "1111100".
    for (std::size_t position = 0; position < bars.size(); ++position) {
      elements += bars[position];
      elements += static_cast<char>(spaces[position] - 'A' + 'a');
    }
  }
  elements += STOP;

  std::string modules;
  for (char element : elements) {
    const bool is_wide = element == 'W' || element == 'w';
    const bool is_bar = element == 'W' || element == 'N';
    modules.append(static_cast<std::size_t>(is_wide ? wide : narrow), is_bar ? '1' : '0');
  }
  return modules;
}

ITF::ITF(std::string code_, std::shared_ptr<BaseWriter> writer_, int narrow_, int wide_,
         BearerBars bearer_bars_)
    : code(with_even_length(std::move(code_))), narrow(narrow_), wide(wide_), bearer_bars(bearer_bars_) {
  check_widths(narrow, wide);
  set_writer(std::move(writer_));
}

ModulePattern ITF::build() { return {itf::interleaved_2_of_5(code, narrow, wide)}; }

Presentation ITF::presentation(const std::string&) const {
  Presentation shown;
  shown.bearer_bars = bearer_bars;
  // The product is in modules: with narrow 2 the bars are 9.6 modules thick.
  if (bearer_bars != BearerBars::none) shown.bearer_thickness = itf::BEARER_THICKNESS * narrow;
  return shown;
}

RenderOutput ITF::render(const std::optional<WriterOptions>& writer_options,
                         const std::optional<std::string>& text) {
  // With narrow 2 the default module width is 0.2 / 2 = 0.1, so the two modules of a narrow
  // element together span 0.2.
  return render_over_defaults(*this,
                              {{"module_width", itf::MIN_SIZE / narrow}, {"quiet_zone", itf::MIN_QUIET_ZONE}},
                              writer_options, text);
}

}  // namespace zebrant
