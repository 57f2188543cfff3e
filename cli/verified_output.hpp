// `create --verify`: the barcode is read back by the decoder before its file is
// written, and the file is written only when it reads back as its data.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "writer/base_writer.hpp"
#include "writer/options.hpp"

namespace zebrant::cli {

// Refuses (UsageError) verification that cannot be done: a build without the
// decoder, or a symbology the decoder cannot read (named by its registry name).
void refuse_unverifiable(const std::string& barcode);

// As the registry's generate, but renders in memory first and reads the result
// back: raster output directly, other output (SVG) through the raster writer at
// the same options. Throws ReadBackError ("The barcode does not read back:
// ...") with nothing written when it does not read back as its data.
std::string generate_verified(const std::string& barcode, const std::string& code,
                              std::shared_ptr<BaseWriter> writer, const std::string& output,
                              const WriterOptions& options, const std::optional<std::string>& text);

}  // namespace zebrant::cli
