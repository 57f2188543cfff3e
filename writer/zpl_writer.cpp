#include "writer/zpl_writer.hpp"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace zebrant {

namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

// Stands in for a byte in ^FH field data.
std::string hex_escape(unsigned char byte) { return {'_', kHexDigits[byte >> 4], kHexDigits[byte & 15]}; }

// ZPL's short form of `count` (1 or more) repeats of a hex digit: counts of
// 20 to 400 in steps of 20 as "g" to "z", 1 to 19 as "G" to "Y".
void append_repeats(std::string& out, int count, char digit) {
  for (; count > 400; count -= 400) out += {'z', digit};
  if (count >= 20) out += static_cast<char>('f' + count / 20);
  if (count % 20 > 0 && count > 1) out += static_cast<char>('F' + count % 20);
  out += digit;
}

// One row of hex digits in the short form: its trailing zeros as ",", runs
// of one digit with a repeat count.
std::string compress_row(const std::string& row) {
  const std::size_t end = row.find_last_not_of('0') + 1;  // 0 for a blank row
  std::string out;
  for (std::size_t i = 0; i < end;) {
    std::size_t j = i + 1;
    while (j < end && row[j] == row[i]) ++j;
    append_repeats(out, static_cast<int>(j - i), row[i]);
    i = j;
  }
  if (end < row.size()) out += ',';
  return out;
}

bool printed_dot(const Rgba& pixel) {
  // Luma of the pixel, transparent pixels being paper.
  if (pixel.a < 128) return false;
  return 299 * pixel.r + 587 * pixel.g + 114 * pixel.b < 128 * 1000;
}

}  // namespace

ZPLWriter::ZPLWriter() = default;

void ZPLWriter::paint_line(const ModuleLine& line) {
  for (const ModuleRun& run : line.runs)
    _box(run.x, line.top, run.width, line.height, run.dark ? Ink::foreground : Ink::background);
}

void ZPLWriter::paint_rectangle(double x, double y, double width, double height, Ink ink) {
  _box(x, y, width, height, ink);
}

void ZPLWriter::paint_text(double x, double y) { _text(x, y, human.empty() ? text : human, font_size); }

void ZPLWriter::paint_label(double x, double baseline, const std::string& label, double size) {
  _text(x, baseline, label, size);
}

bool ZPLWriter::set_option(std::string_view name, const OptionValue& value) {
  if (name != "dpi") return BaseWriter::set_option(name, value);
  const double asked = value.as_number(name);
  if (std::find(std::begin(kZplResolutions), std::end(kZplResolutions), asked) == std::end(kZplResolutions)) {
    throw std::invalid_argument("The ZPL writer prints at 203, 300 or 600 dpi, not " + value.to_string() +
                                ".");
  }
  dpi = static_cast<int>(asked);
  return true;
}

double ZPLWriter::effective_module_width() const { return whole_dots(module_width, dpi, 1); }

double ZPLWriter::effective_quiet_zone() const { return whole_dot_quiet_zone(dpi); }

int ZPLWriter::_dots(double mm) const { return static_cast<int>(std::lround(mm2px(mm, dpi))); }

void ZPLWriter::begin(const ModulePattern& code) {
  // The layout engine reads these attributes as it goes: in whole dots, every
  // module edge falls on a dot. _finish gives the caller's values back.
  _requested_height = module_height;
  module_height = whole_dots(module_height, dpi, 1);
  const auto [width, height] =
      calculate_size_mm(static_cast<int>(code.front().size()), static_cast<int>(code.size()));
  // ^CI28: field data is UTF-8; ^LH0,0: dots count from the label's corner.
  _format = "^XA\n^CI28\n^PW" + std::to_string(_dots(width)) + "\n^LL" + std::to_string(_dots(height)) +
            "\n^LH0,0\n";
}

void ZPLWriter::_box(double x, double y, double width, double height, Ink ink) {
  // The label is the background; a printer has one ink, so any other colour
  // prints, and a foreground named as the background does not.
  if (ink == Ink::background || foreground == background) return;
  const int left = _dots(x), top = _dots(y);
  const int box_width = _dots(x + width) - left, box_height = _dots(y + height) - top;
  if (box_width <= 0 || box_height <= 0) return;
  // A border as thick as the box's shorter side fills it.
  _format += "^FO" + std::to_string(left) + "," + std::to_string(top) + "^GB" + std::to_string(box_width) +
             "," + std::to_string(box_height) + "," + std::to_string(std::min(box_width, box_height)) +
             "^FS\n";
}

void ZPLWriter::_text(double x, double baseline, const std::string& text, double size) {
  if (text.empty() || size <= 0) return;
  const int height = std::max(1, _dots(em_height(size)));
  // A one-line block centred on x, as wide as the label allows on both sides.
  const int centre = _dots(x);
  const int half = std::max(1, centre);
  _format += "^FT" + std::to_string(centre - half) + "," + std::to_string(_dots(baseline)) + "^A0N," +
             std::to_string(height) + "^FB" + std::to_string(2 * half) + ",1,0,C,0^FH^FD" +
             zpl_field_data(text) + "^FS\n";
}

RenderOutput ZPLWriter::finish() {
  module_height = _requested_height;
  std::string format = std::move(_format);
  _format.clear();
  return format + "^XZ\n";
}

std::optional<BaseWriter::OutputFile> ZPLWriter::output_file(const std::string& filename,
                                                             const RenderOutput& output) {
  const auto* bytes = std::get_if<std::string>(&output);
  if (bytes == nullptr) throw std::invalid_argument("The ZPL writer saves label formats, not images.");
  return OutputFile{filename + ".zpl", *bytes};
}

std::string zpl_field_data(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte >= 0x7f || c == '^' || c == '~' || c == '_')
      out += hex_escape(byte);
    else
      out += c;
  }
  return out;
}

std::string zpl_graphic_field(const Image& image, int x, int y) {
  const int row_bytes = (image.width() + 7) / 8;
  const int total = row_bytes * image.height();
  std::string data, previous;
  std::string row(static_cast<std::size_t>(row_bytes) * 2, '0');
  for (int py = 0; py < image.height(); ++py) {
    std::fill(row.begin(), row.end(), '0');
    for (int byte = 0; byte < row_bytes; ++byte) {
      int bits = 0;
      for (int bit = 0; bit < 8; ++bit) {
        const int px = byte * 8 + bit;
        if (px < image.width() && printed_dot(image.pixel(px, py))) bits |= 0x80 >> bit;
      }
      row[2 * byte] = kHexDigits[bits >> 4];
      row[2 * byte + 1] = kHexDigits[bits & 15];
    }
    data += py > 0 && row == previous ? std::string(":") : compress_row(row);
    previous = row;
  }
  return "^FO" + std::to_string(x) + "," + std::to_string(y) + "^GFA," + std::to_string(total) + "," +
         std::to_string(total) + "," + std::to_string(row_bytes) + "," + data + "^FS\n";
}

}  // namespace zebrant
