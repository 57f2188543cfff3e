// Every symbology's `render` puts its own writer-option defaults in front of the
// caller's options and defers to the base render.
#pragma once

#include <optional>
#include <string>

#include "symbology/base.hpp"

namespace zebrant {

// Lays `writer_options` (when given and not empty) over `defaults` and calls the
// base `render` of `symbol`, which lays the result over the library defaults.
RenderOutput render_over_defaults(Barcode& symbol, WriterOptions defaults,
                                  const std::optional<WriterOptions>& writer_options,
                                  const std::optional<std::string>& text);

}  // namespace zebrant
