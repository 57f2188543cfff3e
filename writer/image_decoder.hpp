// Reads linear barcodes back from an image in memory, with an independent
// decoder library. It knows images and the decoder's own names of symbologies,
// nothing of how a symbol is built: what a symbol should read back as belongs
// to the symbology layer.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "writer/image.hpp"

namespace zebrant {

// Reading back was asked for in a build without the decoder.
class DecoderUnavailableError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Whether this program holds the decoder. The library's decoder part defines
// this and decode_symbols (writer/decoder/): zxing-cpp where the build has
// it, otherwise functions that refuse; the statically linked zebrant program
// holds the second.
bool decoder_available();

// One symbol that the decoder read.
struct DecodedSymbol {
  std::string format;  // the decoder's name of its symbology: "Code39", "EAN-13", "UPC-A", "ITF", ...
  std::string text;    // its data as UTF-8; a Code 128 FNC1 after the first position reads as GS (0x1D)
  bool gs1 = false;    // the data began with FNC1 (GS1), which is not part of `text`
  friend bool operator==(const DecodedSymbol&, const DecodedSymbol&) = default;
};

// Every linear symbol the decoder finds in `image`, or in the part of it that
// `region` covers (clipped to the image), in the order it finds them; none when
// nothing reads. `format` (a decoder name as in DecodedSymbol::format) limits
// the search to that symbology, which is faster and keeps a reading from being
// taken for a related symbology (an EAN-13 that starts with 0 for a UPC-A).
// `max_symbols` above 0 stops the search once that many were found: a region
// known to hold one symbol is settled by its first reading, at half the cost
// of searching all of it.
// Throws DecoderUnavailableError in a build without the decoder, and
// std::invalid_argument for a format name the decoder does not know.
std::vector<DecodedSymbol> decode_symbols(const Image& image,
                                          const std::optional<PixelRect>& region = std::nullopt,
                                          std::string_view format = {}, int max_symbols = 0);

}  // namespace zebrant
