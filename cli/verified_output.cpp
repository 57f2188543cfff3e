/*
 * Renders a symbol in memory, has it decoded, and saves that same rendering only once the check
 * has passed. A failed check throws out of generate_verified before save is reached, so no file is
 * written.
 */
#include "cli/verified_output.hpp"

#include "cli/usage_error.hpp"
#include "symbology/read_back.hpp"
#include "symbology/registry.hpp"
#include "writer/image_decoder.hpp"
#include "zebrant/build_config.hpp"
#if ZEBRANT_HAS_DECODER
#include "writer/image_writer.hpp"
#endif

namespace zebrant::cli {

void refuse_unverifiable(const std::string& barcode) {
  if (!decoder_available())
    throw UsageError(
        "--verify needs the decoder, and this build of zebrant has none (built without zxing-cpp).");
  if (const auto why = why_not_readable(get_class(barcode).class_name))
    throw UsageError("--verify cannot check " + barcode + ": " + *why + ".");
}

std::string generate_verified(const std::string& barcode, const std::string& code,
                              std::shared_ptr<BaseWriter> writer, const std::string& output,
                              const WriterOptions& options, const std::optional<std::string>& text) {
  auto symbol = get(barcode, code, std::move(writer));
  // As when saving: an empty text prints the full code.
  const std::optional<std::string> shown = (text && !text->empty()) ? text : std::nullopt;
  const RenderOutput rendered = symbol->render(options, shown);
  if (const auto* image = std::get_if<Image>(&rendered)) {
    verify_read_back(*symbol, *image);
  } else {
#if ZEBRANT_HAS_DECODER
    // Only an Image can be decoded, so a second symbol with the same code, options and text is
    // drawn as one for the check. What gets saved is still the first rendering.
    auto raster = get(barcode, code, std::make_shared<ImageWriter>());
    verify_read_back(*raster, std::get<Image>(raster->render(options, shown)));
#else
    throw DecoderUnavailableError("This build of zebrant has no decoder.");
#endif
  }
  // The writer was moved into the symbol above, so it is reached through the symbol here.
  return symbol->writer->save(output, rendered);
}

}  // namespace zebrant::cli
