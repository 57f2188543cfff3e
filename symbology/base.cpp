/*
 * Implements what barcodes share: drawing through a writer, saving, a text picture and a debug
 * form. Render lays the caller's options over the defaults, settles the printed text, prepares the
 * writer and gives it the modules from build(); save and write take that result and let the same
 * writer store it. The writer keeps its options between calls, so renders that share one must not
 * overlap.
 */
#include "symbology/base.hpp"

#include <stdexcept>

#include "writer/svg_writer.hpp"

namespace zebrant {

const WriterOptions& Barcode::default_writer_options() {
  // Render copies this list for each call, so a caller's options never change it. It must keep
  // write_text, which render dereferences without a null check.
  static const WriterOptions defaults = {
      {"module_width", 0.2},   {"module_height", 15.0}, {"quiet_zone", 6.5},
      {"font_size", 10},       {"text_distance", 5.0},  {"background", "white"},
      {"foreground", "black"}, {"write_text", true},    {"text", ""},
  };
  return defaults;
}

std::shared_ptr<BaseWriter> Barcode::default_writer() { return std::make_shared<SVGWriter>(); }

void Barcode::set_writer(std::shared_ptr<BaseWriter> given) {
  // Null selects the SVG writer, so render can use `writer` without a test.
  writer = given ? std::move(given) : default_writer();
}

RenderOutput Barcode::render(const std::optional<WriterOptions>& writer_options,
                             const std::optional<std::string>& text) {
  WriterOptions options = default_writer_options();
  if (writer_options && !writer_options->empty()) options.update(*writer_options);
  // Text rule: with write_text, or with a text argument (even an empty one), the
  // printed text is the argument or else the full code; otherwise it stays as merged.
  const bool write_text = options.find("write_text")->as_bool("write_text");
  if (write_text || text.has_value()) options.set("text", text.has_value() ? *text : get_fullcode());
  writer->set_options(options);
  const OptionValue* printed = options.find("text");
  // The presentation depends on the final printed text, so it follows the merge; a "text" option
  // that is not text counts as empty.
  writer->set_presentation(presentation(printed && printed->is_text() ? printed->as_text() : std::string()));
  return writer->render(build());
}

std::string Barcode::save(const std::string& filename, const std::optional<WriterOptions>& options,
                          const std::optional<std::string>& text) {
  // An empty text counts as not given here, whereas write() passes even an empty one on to render.
  const RenderOutput output = (text && !text->empty()) ? render(options, text) : render(options);
  return writer->save_rendered(filename, output);
}

void Barcode::write(std::ostream& fp, const std::optional<WriterOptions>& options,
                    const std::optional<std::string>& text) {
  writer->write_rendered(render(options, text), fp);
  // A stream reports failure by its state and need not throw, so it is tested after writing.
  if (!fp) throw std::runtime_error("Cannot write the barcode to the output stream.");
}

std::string Barcode::ascii_picture(char bar, char space) {
  std::string picture;
  const ModulePattern pattern = build();
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    const std::string& line = pattern[i];
    if (i > 0) picture += '\n';
    // Characters other than 1 and 0 are kept as they are. With to_ascii's characters the line
    // "101" becomes "X X".
    for (char module : line) picture += module == '1' ? bar : (module == '0' ? space : module);
  }
  return picture;
}

std::string Barcode::to_ascii() { return ascii_picture('X', ' '); }

namespace {

// `text` as a quoted literal: between single quotes, with the quote, the
// backslash and control characters escaped, so that the debug form is never
// ambiguous and never carries raw control characters.
std::string quoted(std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out = "'";
  for (const char c : text) {
    // Where char is signed, bytes from 0x80 up are negative and would pass as control characters
    // below 0x20, escaping all UTF-8 text.
    const auto byte = static_cast<unsigned char>(c);
    if (c == '\\' || c == '\'') {
      out += '\\';
      out += c;
    } else if (c == '\t') {
      out += "\\t";
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (byte < 0x20 || byte == 0x7F) {
      // Two hex digits, high half first: byte 0x1B gives \x1b.
      out += "\\x";
      out += kHex[byte >> 4];
      out += kHex[byte & 0xF];
    } else {
      out += c;
    }
  }
  out += '\'';
  return out;
}

}  // namespace

std::string Barcode::repr() const {
  std::string out = "<";
  out += class_name();
  out += '(';
  out += quoted(get_fullcode());
  out += ")>";
  return out;
}

}  // namespace zebrant
