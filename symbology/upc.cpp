#include "symbology/upc.hpp"

#include "symbology/ean.hpp"
#include "symbology/numeric.hpp"
#include "symbology/render_defaults.hpp"

namespace zebrant {

namespace {

constexpr std::string_view kLabel = "UPC";

}  // namespace

UniversalProductCodeA::UniversalProductCodeA(std::string upc_, std::shared_ptr<BaseWriter> writer_,
                                             bool make_ean)
    : upc(numeric::kept_digits(upc_, digits, kLabel)), ean(make_ean) {
  upc += static_cast<char>('0' + calculate_checksum());
  set_writer(std::move(writer_));
}

int UniversalProductCodeA::calculate_checksum() const {
  return numeric::gs1_check_digit(std::string_view(upc).substr(0, digits));
}

// UPC-A is the EAN-13 symbol of "0" and its twelve digits, whose left half then
// takes set A only: its left- and right-hand patterns are EAN sets A and C.
ModulePattern UniversalProductCodeA::build() { return {ean::guarded_halves(upc, 6, kLabel)}; }

RenderOutput UniversalProductCodeA::render(const std::optional<WriterOptions>& writer_options,
                                           const std::optional<std::string>& text) {
  return render_over_defaults(*this, {{"module_width", ean::size("SC2")}}, writer_options, text);
}

}  // namespace zebrant
