#include "symbology/verified_output.hpp"

#include "symbology/read_back.hpp"
#include "symbology/registry.hpp"
#include "writer/image_decoder.hpp"
#include "zebrant/build_config.hpp"
#if ZEBRANT_HAS_IMAGING
#include "writer/image_writer.hpp"
#endif

namespace zebrant {

RenderOutput render_verified(std::string_view name, const std::string& code, Barcode& symbol,
                             const WriterOptions& options, const std::optional<std::string>& text,
                             const ConstructorOptions& constructor_options) {
  // As when saving: an empty text prints the full code.
  const std::optional<std::string> shown = (text && !text->empty()) ? text : std::nullopt;
  RenderOutput rendered = symbol.render(options, shown);
  if (const auto* image = std::get_if<Image>(&rendered)) {
    verify_read_back(symbol, *image);
  } else {
#if ZEBRANT_HAS_IMAGING
    // A symbol of its own: a second render of the same symbol may start from
    // another code set (Code 128) and so differ in its bars from the first.
    auto raster = get(name, code, std::make_shared<ImageWriter>(), constructor_options);
    verify_read_back(*raster, std::get<Image>(raster->render(options, shown)));
#else
    (void)name;
    (void)code;
    (void)constructor_options;
    // The decoder is built only with the raster writer.
    throw DecoderUnavailableError("This build of the library has no decoder, so nothing can be read back.");
#endif
  }
  return rendered;
}

std::string generate_verified(std::string_view name, const std::string& code,
                              std::shared_ptr<BaseWriter> writer, const std::string& output,
                              const WriterOptions& options, const std::optional<std::string>& text,
                              const ConstructorOptions& constructor_options) {
  auto symbol = get(name, code, std::move(writer), constructor_options);
  const RenderOutput rendered = render_verified(name, code, *symbol, options, text, constructor_options);
  return symbol->writer->save_rendered(output, rendered);
}

}  // namespace zebrant
