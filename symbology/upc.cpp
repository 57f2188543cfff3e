#include "symbology/upc.hpp"

#include "symbology/charsets/upc.hpp"
#include "symbology/numeric.hpp"
#include "symbology/render_defaults.hpp"

namespace zebrant {

namespace {

constexpr std::string_view kLabel = "UPC";
// The default module width, mm: the nominal UPC-A size.
constexpr double kModuleWidth = 0.33;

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

ModulePattern UniversalProductCodeA::build() {
  std::string line(upc::EDGE);
  for (std::size_t i = 0; i < 6; ++i) line += upc::CODES.L[numeric::digit_at(upc, i, kLabel)];
  line += upc::MIDDLE;
  for (std::size_t i = 6; i < 12; ++i) line += upc::CODES.R[numeric::digit_at(upc, i, kLabel)];
  line += upc::EDGE;
  return {line};
}

RenderOutput UniversalProductCodeA::render(const std::optional<WriterOptions>& writer_options,
                                           const std::optional<std::string>& text) {
  return render_over_defaults(*this, {{"module_width", kModuleWidth}}, writer_options, text);
}

}  // namespace zebrant
