// The ZPL writer: a symbol as a label for a thermal label printer. Every bar
// is a filled box (^GB) whose edges lie on whole printer dots, the text line is
// set in the printer's scalable font, and the label is one ^XA...^XZ format of
// the symbol's size in dots. The module width, module height and quiet zone are
// rounded to whole dots of `dpi` (at least one dot per module), so that every
// bar and space of one kind is as many dots wide as every other: a printer
// cannot print a fraction of a dot.
#pragma once

#include <string>

#include "writer/base_writer.hpp"
#include "writer/image.hpp"

namespace zebrant {

// The resolutions of thermal printers, in dots per inch.
inline constexpr int kZplResolutions[] = {203, 300, 600};
inline constexpr int kDefaultZplDpi = 203;

class ZPLWriter : public BaseWriter, private Painter {
 public:
  ZPLWriter();

  // filename + ".zpl", which save writes.
  std::optional<OutputFile> output_file(const std::string& filename, const RenderOutput& output) override;

  // 203, 300 or 600; set_options refuses others (std::invalid_argument).
  int dpi = kDefaultZplDpi;

 protected:
  bool set_option(std::string_view name, const OptionValue& value) override;
  double effective_module_width() const override;
  double effective_quiet_zone() const override;
  Painter* own_painter() override { return this; }

 private:
  // The painter: a box for every dark run and rectangle, the text in the printer's font.
  void begin(const ModulePattern& code) override;
  void paint_line(const ModuleLine& line) override;
  void paint_rectangle(double x, double y, double width, double height, Ink ink) override;
  void paint_text(double x, double y) override;
  void paint_label(double x, double baseline, const std::string& label, double size) override;
  RenderOutput finish() override;

  void _box(double x, double y, double width, double height, Ink ink);
  void _text(double x, double baseline, const std::string& text, double size);
  int _dots(double mm) const;

  std::string _format;           // the label's commands so far
  double _requested_height = 0;  // module_height before it was rounded for a render
};

// A ZPL field that prints `image` at dots (x, y) as a graphic (^GFA): a pixel
// darker than mid grey is a printed dot. Rows repeating the row above and
// blank row ends are written in ZPL's short forms.
std::string zpl_graphic_field(const Image& image, int x, int y);

// Text for a ^FD field after ^FH: the ZPL command characters, the hexadecimal
// indicator "_" and every byte outside printable ASCII as "_" and two hex digits.
std::string zpl_field_data(const std::string& text);

}  // namespace zebrant
