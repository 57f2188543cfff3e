/*
 * Merges the two layers of options, the caller's winning, and renders once.
 */
#include "symbology/render_defaults.hpp"

namespace zebrant {

RenderOutput render_over_defaults(Barcode& symbol, WriterOptions defaults,
                                  const std::optional<WriterOptions>& writer_options,
                                  const std::optional<std::string>& text) {
  if (writer_options && !writer_options->empty()) defaults.update(*writer_options);
  // The qualified call skips the symbol's own `render`, which would otherwise lead back here.
  return symbol.Barcode::render(defaults, text);
}

}  // namespace zebrant
