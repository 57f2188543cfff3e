// The layout engine: turns a module pattern into placed lines of modules and
// texts and hands them to a painter (painter.hpp): the concrete writer itself,
// or the operations registered by name, which stand in for any of its own.
// All geometry is in millimetres; font sizes are in points.
#pragma once

#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "writer/callback_painter.hpp"
#include "writer/image.hpp"
#include "writer/options.hpp"
#include "writer/painter.hpp"
#include "writer/presentation.hpp"

namespace zebrant {

inline constexpr double kDefaultDpi = 300.0;

// Millimetres to pixels at `dpi`, not rounded. Inline: the raster writer
// converts every edge it paints.
inline double mm2px(double mm, double dpi = kDefaultDpi) { return mm * dpi / 25.4; }
// `mm` rounded to the nearest whole number of dots at `dpi`, at least
// `fewest`, and given back in mm.
double whole_dots(double mm, double dpi, double fewest);
// Points to millimetres.
double pt2mm(double pt);

class BaseWriter {
 public:
  using InitializeFn = WriterCallbacks::InitializeFn;
  using PaintModuleFn = WriterCallbacks::PaintModuleFn;
  using PaintTextFn = WriterCallbacks::PaintTextFn;
  using FinishFn = WriterCallbacks::FinishFn;
  // Optional operations for a symbol's presentation (presentation.hpp): a
  // rectangle of any height, and a text centred on x with its baseline at
  // `baseline`, set at `font_size` points. A writer without them gets the
  // rectangle through "paint_module" and the text through "paint_text".
  using PaintRectangleFn = WriterCallbacks::PaintRectangleFn;
  using PaintLabelFn = WriterCallbacks::PaintLabelFn;

  // A writer made of the four operations (any may be null): "initialize",
  // "paint_module", "paint_text" and "finish".
  BaseWriter(InitializeFn initialize, PaintModuleFn paint_module, PaintTextFn paint_text, FinishFn finish);
  virtual ~BaseWriter() = default;
  BaseWriter(const BaseWriter&) = delete;
  BaseWriter& operator=(const BaseWriter&) = delete;

  // Canvas size in millimetres, not rounded.
  std::pair<double, double> calculate_size_mm(int modules_per_line, int number_of_lines) const;

  // Canvas size in whole pixels (truncated) at `dpi`.
  std::pair<int, int> calculate_size(int modules_per_line, int number_of_lines,
                                     double dpi = kDefaultDpi) const;

  // The canvas in millimetres, not truncated, when a presentation is set.
  std::pair<double, double> presented_size(int modules_per_line, int number_of_lines) const;

  // Sets or replaces the operation of an action: "initialize", "paint_module",
  // "paint_text" or "finish". A name that does not match the operation's kind
  // throws std::invalid_argument. On a concrete writer the operation takes
  // the place of the writer's own painting of that action.
  void register_callback(std::string_view action, InitializeFn callback);
  void register_callback(std::string_view action, PaintModuleFn callback);
  void register_callback(std::string_view action, PaintTextFn callback);
  void register_callback(std::string_view action, FinishFn callback);
  // "paint_rectangle" and "paint_label".
  void register_callback(std::string_view action, PaintRectangleFn callback);
  void register_callback(std::string_view action, PaintLabelFn callback);

  // What the next renders draw besides the module pattern; an empty one (the
  // default) leaves the layout exactly as without it. A symbol sets it before
  // every render.
  void set_presentation(Presentation presentation) { presentation_ = std::move(presentation); }
  const Presentation& presentation() const { return presentation_; }
  // Whether the presentation changes the layout: anything but marks, or
  // marks with `quiet_zone_marks` set.
  bool presenting() const {
    return !presentation_.empty_but_marks() || (quiet_zone_marks && !presentation_.marks.empty());
  }

  // Takes over every entry whose name, leading underscores stripped, is an
  // option attribute of this writer; other entries are skipped silently.
  void set_options(const WriterOptions& options);

  // Lays out `code` and returns what the finish operation returns.
  RenderOutput render(const ModulePattern& code);

  // Writes `output` to `filename` plus the writer's extension; returns the full
  // name. The file is the one output_file gives, written whole or not at all
  // (throws FileWriteError); without one, throws std::logic_error.
  virtual std::string save(const std::string& filename, const RenderOutput& output);

  // The file that save writes for `output`: its full name and its bytes, made
  // but not written, so that the caller can write it where and when it likes
  // (a batch writes all its files from one thread). Nothing on the base, and
  // for writers that save otherwise.
  struct OutputFile {
    std::string path;
    std::string bytes;
  };
  virtual std::optional<OutputFile> output_file(const std::string& filename, const RenderOutput& output);

  // Writes `output` to `out` as this writer encodes it: document bytes
  // unchanged, an image as PNG at the default resolution (a raster writer uses
  // its own format and resolution). Without imaging an image cannot be encoded
  // and throws std::logic_error.
  virtual void write(const RenderOutput& output, std::ostream& out);

  // save, output_file and write for `output` that this writer's last render
  // returned and that nothing changed since (a symbol's save and write, a
  // batch): a writer may then use what it knows of its own drawing (the
  // raster writer tells its PNG encoder which rows repeat). By default the
  // same as save, output_file and write.
  virtual std::string save_rendered(const std::string& filename, const RenderOutput& output) {
    return save(filename, output);
  }
  virtual std::optional<OutputFile> rendered_file(const std::string& filename, const RenderOutput& output) {
    return output_file(filename, output);
  }
  virtual void write_rendered(const RenderOutput& output, std::ostream& out) { write(output, out); }

  // Option attributes.
  double module_width = 10;
  double module_height = 10;
  double font_size = 10;
  double quiet_zone = 6.5;
  std::string background = "white";
  std::string foreground = "black";
  std::string text;
  std::string human;
  double text_distance = 5;
  bool center_text = true;
  // Whether the marks of the presentation ("<", ">") are printed in the quiet zones.
  bool quiet_zone_marks = false;

 protected:
  // A concrete writer: it paints what the layout engine places itself, as
  // own_painter() gives it.
  BaseWriter();
  // The writer's own painter; nothing for a writer made of operations alone.
  virtual Painter* own_painter() { return nullptr; }

  // Sets one option attribute by name (leading underscores already stripped);
  // returns false when this writer has no such attribute. Concrete writers add
  // their own attributes and defer to the base for the rest.
  virtual bool set_option(std::string_view name, const OptionValue& value);

  // The module width and quiet zone, in mm, that the layout and the canvas size
  // use: the option attributes unless a writer fits them to its output device.
  virtual double effective_module_width() const { return module_width; }
  virtual double effective_quiet_zone() const { return quiet_zone; }
  // The quiet zone in whole dots of `dpi`, for writers that print on dots. A
  // matrix's quiet zone is counted in modules: as many whole modules (of
  // whole dots) as it was given, a part of a module counting as a whole one,
  // so that it never holds fewer modules than its standard asks.
  double whole_dot_quiet_zone(double dpi) const;
  // The height in millimetres of one em of text that this writer sets at
  // `font_size`: the point size converted unless a writer sizes text otherwise.
  virtual double em_height(double font_size) const { return pt2mm(font_size); }
  // The blank margin left and right of the modules: the quiet zone, or more
  // where a matrix's text needs the room.
  double side_margin(int modules_per_line) const;

 private:
  // The layout with a presentation (presented_layout.cpp), in millimetres.
  struct PresentedGeometry {
    double left = 0;             // where the quiet zone before the bars begins
    double bearer = 0;           // thickness of the bearer bars
    double bars_top = 0;         // of the first line
    double bars_bottom = 0;      // of the last line
    double extended_bottom = 0;  // of the bars that reach lower
    double lowered_top = 0;      // of the bars under the row above
    double gap = 0;              // between the bars and a row of texts
    double width = 0, height = 0;
  };
  PresentedGeometry presented_geometry(int modules_per_line, int number_of_lines) const;
  // The cap height of digits set at `font_size` in this writer.
  double digit_height(double font_size) const;
  // Whether the centred text line is drawn, and whether anything is printed
  // on the row below the bars.
  bool draws_text_line() const;
  bool prints_row_below() const;
  RenderOutput render_presented(const ModulePattern& code, Painter& painter);

  // Whether the text line has a painter: its operation or the writer's own.
  bool paints_text(Painter* own) const;

  WriterCallbacks callbacks_;
  Presentation presentation_;
  // The runs of the line being laid out, kept from one render to the next.
  std::vector<ModuleRun> runs_;
};

}  // namespace zebrant
