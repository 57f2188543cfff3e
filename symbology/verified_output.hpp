// Making a barcode file only when what was drawn reads back as its data.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "symbology/base.hpp"
#include "writer/base_writer.hpp"
#include "writer/options.hpp"

namespace zebrant {

// As the registry's generate: builds the symbol of registry name `name`, saves
// it under `output` plus the writer's extension and returns the full file name.
// But it renders in memory first and reads the result back: raster output as
// drawn, other output (SVG) from a render of the same code through the raster
// writer at the same options. Nothing is written unless it reads back; throws
// ReadBackError ("The barcode does not read back: ..."), NotReadableError for a
// symbology the decoder cannot read, DecoderUnavailableError in a build without
// the decoder, and whatever building or saving the symbol throws.
std::string generate_verified(std::string_view name, const std::string& code,
                              std::shared_ptr<BaseWriter> writer, const std::string& output,
                              const WriterOptions& options = {},
                              const std::optional<std::string>& text = std::nullopt,
                              const ConstructorOptions& constructor_options = {});

// What generate_verified does short of saving: renders `symbol` (built from
// `name`, `code` and `constructor_options`) and returns the output once it
// reads back, for a caller that keeps the bytes in memory. Throws as
// generate_verified does.
RenderOutput render_verified(std::string_view name, const std::string& code, Barcode& symbol,
                             const WriterOptions& options = {},
                             const std::optional<std::string>& text = std::nullopt,
                             const ConstructorOptions& constructor_options = {});

}  // namespace zebrant
