// The layout engine: turns a module pattern into positioned rectangles and one
// text line, calling four plug-in operations that a concrete writer registers.
// All geometry is in millimetres; font sizes are in points.
#pragma once

#include <functional>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "writer/image.hpp"
#include "writer/options.hpp"

namespace zebrant {

// Lines of "1" (bar module) and "0" (space module); any other character is a space.
using ModulePattern = std::vector<std::string>;

// What a render produces: the bytes of a document (SVG) or an image (raster).
using RenderOutput = std::variant<std::string, Image>;

inline constexpr double kDefaultDpi = 300.0;

// Millimetres to pixels at `dpi`, not rounded.
double mm2px(double mm, double dpi = kDefaultDpi);
// Points to millimetres.
double pt2mm(double pt);

class BaseWriter {
 public:
  using InitializeFn = std::function<void(const ModulePattern&)>;
  using PaintModuleFn = std::function<void(double x, double y, double width, const std::string& colour)>;
  using PaintTextFn = std::function<void(double x, double y)>;
  using FinishFn = std::function<RenderOutput()>;

  BaseWriter(InitializeFn initialize, PaintModuleFn paint_module, PaintTextFn paint_text, FinishFn finish);
  virtual ~BaseWriter() = default;
  BaseWriter(const BaseWriter&) = delete;
  BaseWriter& operator=(const BaseWriter&) = delete;

  // Canvas size in whole pixels (truncated) at `dpi`.
  std::pair<int, int> calculate_size(int modules_per_line, int number_of_lines,
                                     double dpi = kDefaultDpi) const;

  // Sets or replaces the operation of an action: "initialize", "paint_module",
  // "paint_text" or "finish". A name that does not match the operation's kind
  // throws std::invalid_argument.
  void register_callback(std::string_view action, InitializeFn callback);
  void register_callback(std::string_view action, PaintModuleFn callback);
  void register_callback(std::string_view action, PaintTextFn callback);
  void register_callback(std::string_view action, FinishFn callback);

  // Takes over every entry whose name, leading underscores stripped, is an
  // option attribute of this writer; other entries are skipped silently.
  void set_options(const WriterOptions& options);

  // Lays out `code` and returns what the finish operation returns.
  RenderOutput render(const ModulePattern& code);

  // Writes `output` to `filename` plus the writer's extension; returns the full name.
  // Not implemented on the base.
  virtual std::string save(const std::string& filename, const RenderOutput& output);

  // Writes `output` to `out` as this writer encodes it: document bytes
  // unchanged, an image as PNG at the default resolution (a raster writer uses
  // its own format and resolution). Without imaging an image cannot be encoded
  // and throws std::logic_error.
  virtual void write(const RenderOutput& output, std::ostream& out);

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

 protected:
  // Sets one option attribute by name (leading underscores already stripped);
  // returns false when this writer has no such attribute. Concrete writers add
  // their own attributes and defer to the base for the rest.
  virtual bool set_option(std::string_view name, const OptionValue& value);

  // The module width and quiet zone, in mm, that the layout and the canvas size
  // use: the option attributes unless a writer fits them to its output device.
  virtual double effective_module_width() const { return module_width; }
  virtual double effective_quiet_zone() const { return quiet_zone; }

 private:
  InitializeFn initialize_;
  PaintModuleFn paint_module_;
  PaintTextFn paint_text_;
  FinishFn finish_;
};

}  // namespace zebrant
