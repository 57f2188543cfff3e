// The decoder part of a library or program without a decoder: the same
// functions, refusing to read anything back.
#include "writer/image_decoder.hpp"

namespace zebrant {

bool decoder_available() { return false; }

std::vector<DecodedSymbol> decode_symbols(const Image&, const std::optional<PixelRect>&, std::string_view,
                                          int) {
  throw DecoderUnavailableError(
      "This build has no decoder, so nothing can be read back (verification is off).");
}

}  // namespace zebrant
