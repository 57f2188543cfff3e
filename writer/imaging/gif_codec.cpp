// GIF through giflib: an exact palette when the image has at most 256 colours,
// otherwise a median-cut palette. GIF keeps no resolution and no alpha.
#include <gif_lib.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

#include "writer/imaging/codecs.hpp"
#include "writer/imaging/encoders.hpp"
#include "writer/imaging/palette.hpp"

namespace zebrant {

namespace {

// Encodes an image as a GIF in memory by handing giflib one palette index per pixel. An exact
// palette is tried first; when there is none, giflib reduces the colours to at most 256. The
// colour table, screen, image description and rows then go to giflib in that order, and a callback
// appends what it writes to the result string. Small holder types release giflib's objects when an
// error throws midway.
IndexedImage quantised_palette(const Image& image) {
  // Widened before multiplying: 65535 x 65535 pixels would overflow an int.
  const std::size_t pixels = static_cast<std::size_t>(image.width()) * image.height();
  std::vector<GifByteType> red(pixels), green(pixels), blue(pixels);
  const std::uint8_t* p = image.data().data();
  // giflib wants each colour in its own array. Three bytes are read per pixel, so grey images must
  // already be RGB, as encode_image ensures; an alpha byte is stepped over.
  for (std::size_t i = 0; i < pixels; ++i, p += image.channels()) {
    red[i] = p[0];
    green[i] = p[1];
    blue[i] = p[2];
  }
  IndexedImage result;
  result.indices.resize(pixels);
  std::vector<GifColorType> colours(kMaxPaletteColours);
  // Passed by address: the room in the palette going in, the number of colours coming out.
  int size = static_cast<int>(kMaxPaletteColours);
  if (GifQuantizeBuffer(static_cast<unsigned>(image.width()), static_cast<unsigned>(image.height()), &size,
                        red.data(), green.data(), blue.data(), result.indices.data(),
                        colours.data()) == GIF_ERROR) {
    throw ImageEncodeError("Cannot encode the image as GIF: the colours cannot be reduced to 256.");
  }
  colours.resize(static_cast<std::size_t>(std::clamp(size, 1, static_cast<int>(kMaxPaletteColours))));
  for (const GifColorType& colour : colours)
    result.palette.push_back(Rgba{colour.Red, colour.Green, colour.Blue});
  return result;
}

// UserData is the string given to EGifOpen. A return value below `length` tells giflib that the
// write failed.
int write_bytes(GifFileType* gif, const GifByteType* data, int length) {
  auto* out = static_cast<std::string*>(gif->UserData);
  // An exception must not travel through giflib's C code, so running out of memory becomes a short
  // write.
  try {
    out->append(reinterpret_cast<const char*>(data), static_cast<std::size_t>(length));
    return length;
  } catch (...) {
    return 0;  // giflib reports a write error
  }
}

// Closes the file when an error leaves the encoder early; the result is ignored, as another error
// is already on its way.
struct GifCloser {
  GifFileType* gif = nullptr;
  ~GifCloser() {
    if (gif != nullptr) EGifCloseFile(gif, nullptr);
  }
};

struct ColourMapHolder {
  ColorMapObject* map = nullptr;
  ~ColourMapHolder() { GifFreeMapObject(map); }
};

[[noreturn]] void fail(int error) {
  throw ImageEncodeError(std::string("Cannot encode the image as GIF: ") + GifErrorString(error));
}

}  // namespace

std::string encoders::gif(const Image& image, double) {
  require_size(image, "GIF", 65535);
  std::optional<IndexedImage> indexed = exact_palette(image);
  if (indexed) fill_repeated_rows(*indexed, static_cast<std::size_t>(image.width()));
  if (!indexed) indexed = quantised_palette(image);
  // A GIF colour table has a power-of-two size of at least 2; the rest stays black.
  std::vector<GifColorType> table;
  for (const Rgba& colour : indexed->palette) table.push_back(GifColorType{colour.r, colour.g, colour.b});
  // GifMakeMapObject refuses other sizes. Five colours need 3 bits, so the table grows to 8
  // entries.
  table.resize(std::max<std::size_t>(2, std::size_t{1} << GifBitSize(static_cast<int>(table.size()))));
  ColourMapHolder colours;
  colours.map = GifMakeMapObject(static_cast<int>(table.size()), table.data());
  if (colours.map == nullptr) throw std::bad_alloc();

  std::string out;
  int error = 0;
  // Declared after `out`, so it is destroyed first: closing may still write to that string.
  GifCloser file;
  file.gif = EGifOpen(&out, write_bytes, &error);
  if (file.gif == nullptr) fail(error);
  GifFileType* gif = file.gif;
  const int width = image.width(), height = image.height();
  // The image passes no colour map of its own, so its indices refer to the screen's.
  if (EGifPutScreenDesc(gif, width, height, colours.map->BitsPerPixel, 0, colours.map) == GIF_ERROR ||
      EGifPutImageDesc(gif, 0, 0, width, height, false, nullptr) == GIF_ERROR) {
    fail(gif->Error);
  }
  for (int y = 0; y < height; ++y) {
    if (EGifPutLine(gif, indexed->indices.data() + static_cast<std::size_t>(y) * width, width) == GIF_ERROR) {
      fail(gif->Error);
    }
  }
  // Let go before closing, or the holder would close the file a second time if fail throws.
  // Closing writes the end of the GIF, so `out` is complete only afterwards.
  file.gif = nullptr;
  if (EGifCloseFile(gif, &error) == GIF_ERROR) fail(error);
  return out;
}

}  // namespace zebrant
