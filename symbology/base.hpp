// The symbol base: what every symbology shares. A subclass supplies its
// constructor (validation, check characters, writer), `build` and `get_fullcode`,
// and usually a `render` that puts its own writer-option defaults in front.
#pragma once

#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "writer/base_writer.hpp"
#include "writer/options.hpp"
#include "writer/presentation.hpp"

namespace zebrant {

class Barcode {
 public:
  // Class constants; each symbology shadows them with its own.
  static constexpr std::string_view name = "";
  static constexpr int digits = 0;

  // The library-wide writer-option defaults, in their fixed order. Never changed:
  // `render` always works on a copy.
  static const WriterOptions& default_writer_options();

  // A new instance of the default writer kind, the SVG writer.
  static std::shared_ptr<BaseWriter> default_writer();

  virtual ~Barcode() = default;

  // The module pattern: lines of "1"/"0".
  virtual ModulePattern build() = 0;
  // The full human-readable code, check characters included.
  virtual std::string get_fullcode() const = 0;

  // Merges the writer options (library defaults, then `writer_options`), chooses
  // the printed text, and returns the writer's output. An absent `text` and an
  // empty one differ: see the text rule in base.cpp.
  virtual RenderOutput render(const std::optional<WriterOptions>& writer_options = std::nullopt,
                              const std::optional<std::string>& text = std::nullopt);

  // Renders and lets the writer save; returns the full file name. An empty text
  // counts as no text here, so the full code is printed.
  std::string save(const std::string& filename, const std::optional<WriterOptions>& options = std::nullopt,
                   const std::optional<std::string>& text = std::nullopt);

  // Renders and lets the writer write the output to `fp` (see BaseWriter::write).
  void write(std::ostream& fp, const std::optional<WriterOptions>& options = std::nullopt,
             const std::optional<std::string>& text = std::nullopt);

  // What the writer draws besides the module pattern when `printed` is the
  // text to print: nothing, unless a symbology dresses its symbols.
  virtual Presentation presentation(const std::string& printed) const {
    (void)printed;
    return {};
  }

  // Text picture of the bars: "X" for a bar module, a blank for a space.
  virtual std::string to_ascii();

  // String form; most symbologies give their full code.
  virtual std::string str() const { return get_fullcode(); }
  // Debug form: "<ClassName('fullcode')>".
  std::string repr() const;
  // The C++ class name of the symbol, for the debug form: each symbology's
  // `exported_name`, which the registry shows too.
  virtual std::string_view class_name() const = 0;

  // The writer that renders this symbol, for its whole life.
  std::shared_ptr<BaseWriter> writer;

 protected:
  Barcode() = default;
  // Stores the caller's writer, or a new default writer when none was given.
  void set_writer(std::shared_ptr<BaseWriter> given);

  // `to_ascii` with the given characters for bar and space modules.
  std::string ascii_picture(char bar, char space);
};

}  // namespace zebrant
