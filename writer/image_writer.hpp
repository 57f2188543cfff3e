// The raster writer: paints modules and the text line into an RGB image and
// saves it as PNG or another image format. Exists only in builds with imaging.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "writer/base_writer.hpp"
#include "writer/encoding_hints.hpp"
#include "writer/font_file.hpp"
#include "zebrant/build_config.hpp"

#if !ZEBRANT_HAS_IMAGING
#error "This build of the library has no raster writer; check zebrant::raster_output_available()."
#endif

namespace zebrant {

class ImageWriter : public BaseWriter, private Painter {
 public:
  ImageWriter();

  // filename + "." + lower-case format, which save writes.
  std::optional<OutputFile> output_file(const std::string& filename, const RenderOutput& output) override;
  // An image encoded in `format` at `dpi`.
  void write(const RenderOutput& output, std::ostream& out) override;
  // The same for the image of the last render, with what the writer knows of
  // its pixels (last_render_hints) handed to the encoder.
  std::string save_rendered(const std::string& filename, const RenderOutput& output) override;
  std::optional<OutputFile> rendered_file(const std::string& filename, const RenderOutput& output) override;
  void write_rendered(const RenderOutput& output, std::ostream& out) override;

  // What this writer knows of the pixels of the image its last render
  // returned, as it drew them: the rows it copied down whole and that nothing
  // changed since, and its two colours when it painted nothing else.
  const EncodingHints& last_render_hints() const { return _last_hints; }

  std::string format = "PNG";
  double dpi = 300;
  // Rounds module_width to whole dots at dpi (at least one) and quiet_zone to
  // whole dots, so that every element of one kind is as many pixels wide as
  // every other: a printer's dots cannot draw 2.36 of them.
  bool snap_to_dots = false;
  // The most pixels an image may have; a render of more throws
  // std::length_error before any is allocated. 0: only the image's own limit.
  std::int64_t most_pixels = 0;

  // The TrueType file of the printed text, FONT() unless the caller picks
  // another. Not an option attribute: set_options never changes it.
  std::string font_file = FONT();

 protected:
  bool set_option(std::string_view name, const OptionValue& value) override;
  double effective_module_width() const override;
  double effective_quiet_zone() const override;
  // Text is set at twice the font size in pixels, whatever the resolution.
  double em_height(double font_size) const override { return font_size * 2 * 25.4 / dpi; }
  Painter* own_painter() override { return this; }

 private:
  // The painter: modules on whole pixels, text through the font.
  void begin(const ModulePattern& code) override;
  void paint_line(const ModuleLine& line) override;
  void paint_rectangle(double x, double y, double width, double height, Ink ink) override;
  void paint_text(double x, double y) override;
  void paint_label(double x, double baseline, const std::string& label, double size) override;
  RenderOutput finish() override;

  // One run of modules, from x to x + width mm, on `rows`.
  void _paint_run(double x, double width, const Image::Span& rows, bool dark);
  // The pixel rows of a line of modules at `y`, `height` mm tall; nothing when none.
  const std::optional<Image::Span>& _module_rows(double y, double height);
  // Copies the first row of the band of modules painted so far down its rows.
  void _complete_band();
  // Gives the rows from _fresh_from down to `last_row` the background.
  void _fill_background_to(int last_row);
  // Completes the band and gives every row not painted yet the background:
  // before text or a rectangle, which may cover any row, and at the end.
  void _complete_rows();
  // What is known of repeated rows: rows `first` to `last` changed, so they
  // and the row below them no longer repeat the row above; row `source` was
  // copied whole down to row `last`.
  void _rows_changed(int first, int last);
  void _row_copied_down(int source, int last);
  // The hints of the image `output` holds when it is the last render's
  // image, else none.
  const EncodingHints& _hints_for(const Image& image) const;
  // The pixel column of a horizontal position in mm: snapped layouts put every
  // edge on a whole dot, which the conversion may miss by a hair either way.
  double _column(double x) const;
  // The pixel row of a vertical position in mm.
  double _row(double y) const;

  std::optional<Image> _image;
  // The rows of the modules at the last position and height asked for.
  struct RowsOfLine {
    double y, height;
    std::optional<Image::Span> rows;
  };
  std::optional<RowsOfLine> _rows_of_line;
  // The modules painted on their first row only, waiting to be copied down.
  std::optional<PixelRect> _band;
  // Whether the band's rows were painted by nothing before it.
  bool _band_fresh = false;
  // The first row from which no row has been filled or painted yet: the image
  // starts unset, and rows get the background only where no band's rows are
  // copied over them whole (text and rectangles fill every row first).
  int _fresh_from = 0;
  // The colours of the current render, parsed once in begin.
  Rgba _background, _foreground;
  // Whether nothing but those two colours was painted so far (no text),
  // which the finished image then declares to its encoder.
  bool _two_colours = true;
  // For each row of the image being painted, 1 while it is known to repeat
  // the row above.
  std::vector<std::uint8_t> _repeats;
  // What is known of the last render's image, and where its pixels are.
  EncodingHints _last_hints;
  const std::uint8_t* _last_pixels = nullptr;
  const Rgba& _colour(Ink ink) const { return ink == Ink::foreground ? _foreground : _background; }
};

}  // namespace zebrant
