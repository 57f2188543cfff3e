// Encoding by format name: finds the format's encoder and writes whole files.
#include "writer/imaging/codecs.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <stdexcept>
#include <vector>

#include "core/text_case.hpp"
#include "writer/file_output.hpp"
#include "writer/imaging/encoders.hpp"
#include "writer/raster_formats.hpp"

namespace zebrant {

namespace {

// Turns a format name into an encoder function and runs it on an image, giving the bytes back as a
// string, to a stream or to a file. The name is upper-cased, an alias is swapped for the format it
// stands for, and the result is looked up in a constant table checked at compile time. The stream
// and file writers hold the whole encoding in memory first, so an image that cannot be encoded
// leaves the stream or file untouched.
struct Codec {
  std::string_view name;  // as in RASTER_FORMATS
  std::string (*encode)(const Image&, double dpi);
};

// One encoder for each format of RASTER_FORMATS, in its order.
constexpr std::array kCodecs = {
    Codec{"BMP", encoders::bmp},   Codec{"GIF", encoders::gif}, Codec{"JPEG", encoders::jpeg},
    Codec{"MSP", encoders::msp},   Codec{"PCX", encoders::pcx}, Codec{"PNG", encoders::png},
    Codec{"TIFF", encoders::tiff}, Codec{"XBM", encoders::xbm},
};

// Compares position by position, so a format added to RASTER_FORMATS without an entry here, or put
// in another place, stops the build.
constexpr bool covers_every_format() {
  // Equal sizes come first: the loop indexes both arrays with one counter.
  if (kCodecs.size() != RASTER_FORMATS.size()) return false;
  for (std::size_t i = 0; i < kCodecs.size(); ++i)
    if (kCodecs[i].name != RASTER_FORMATS[i]) return false;
  return true;
}
static_assert(covers_every_format(), "every raster format needs its encoder");

// Null means an unknown name. The pointer leads into the constant table, so it stays valid and
// nobody frees it.
const Codec* find_codec(std::string_view format) {
  std::string upper = ascii_upper(format);
  for (const RasterFormatAlias& alias : RASTER_FORMAT_ALIASES)
    if (alias.alias == upper) upper = alias.format;
  for (const Codec& codec : kCodecs) {
    if (codec.name == upper) return &codec;
  }
  return nullptr;
}

// The throwing form of find_codec, for callers that cannot go on without an encoder. Its message
// lists formats and aliases in one sorted series.
const Codec& codec_for(std::string_view format) {
  if (const Codec* codec = find_codec(format)) return *codec;
  std::vector<std::string_view> names(RASTER_FORMATS.begin(), RASTER_FORMATS.end());
  for (const RasterFormatAlias& alias : RASTER_FORMAT_ALIASES) names.push_back(alias.alias);
  std::sort(names.begin(), names.end());
  std::string known;
  for (const std::string_view name : names) known += (known.empty() ? "" : ", ") + std::string(name);
  throw std::invalid_argument("Unknown image format '" + std::string(format) + "'; known formats: " + known +
                              ".");
}

}  // namespace

void encoders::require_size(const Image& image, std::string_view format, std::int64_t max_side) {
  if (image.empty()) {
    throw ImageEncodeError("An image of " + std::to_string(image.width()) + " x " +
                           std::to_string(image.height()) + " pixels has nothing to encode as " +
                           std::string(format) + ".");
  }
  // The limit is inclusive: with 65535, a side of 65535 passes and 65536 throws.
  if (image.width() > max_side || image.height() > max_side) {
    throw ImageEncodeError("An image of " + std::to_string(image.width()) + " x " +
                           std::to_string(image.height()) + " pixels is too large for " +
                           std::string(format) + " (at most " + std::to_string(max_side) +
                           " pixels each way).");
  }
}

// An inch is 0.0254 m, so 300 dpi gives 11811.02, rounded to 11811. The cap matters because
// converting a double beyond the range of 32 bits is undefined.
std::uint32_t encoders::dots_per_metre(double dpi) {
  if (!std::isfinite(dpi) || dpi <= 0) return 0;
  return static_cast<std::uint32_t>(std::min(std::round(dpi / 0.0254), 4294967295.0));
}

bool can_encode(std::string_view format) { return find_codec(format) != nullptr; }

std::string encode_image(const Image& image, std::string_view format, double dpi,
                         const EncodingHints& hints) {
  const Codec& codec = codec_for(format);
  // PNG leaves here, before the grey conversion, and is the one encoder that receives the hints.
  if (codec.encode == encoders::png) return encoders::png_with_hints(image, dpi, hints);
  // Only PNG stores grey images as they are; the others take their RGB form.
  if (image.format() == PixelFormat::Grey && codec.encode != encoders::png)
    return codec.encode(image.converted(PixelFormat::RGB), dpi);
  return codec.encode(image, dpi);
}

void encode_image(const Image& image, std::string_view format, std::ostream& out, double dpi,
                  const EncodingHints& hints) {
  const std::string bytes = encode_image(image, format, dpi, hints);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Tested after the write, so a stream that had already failed throws as well. Nothing is flushed
  // here: bytes still buffered can fail later.
  if (!out)
    throw std::runtime_error("Cannot write the " + ascii_upper(format) + " image to the output stream.");
}

void save_image(const Image& image, const std::string& path, std::string_view format, double dpi) {
  write_file_atomically(path, encode_image(image, format, dpi));
}

// Goes straight to the RGBA encoder, without the table or hints.
void save_rgba_png(const Image& image, const std::string& path, double dpi) {
  write_file_atomically(path, encoders::png_rgba(image, dpi));
}

}  // namespace zebrant
