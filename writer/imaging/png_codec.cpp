// PNG: every image written directly (palette and grey images through our own
// scanline deflate, true colour through zlib a strip of rows at a time), all with a resolution chunk;
// reading any PNG through libpng into 8-bit RGB or RGBA.
#include <libdeflate.h>
#include <png.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "writer/imaging/codecs.hpp"
#include "writer/imaging/encoders.hpp"
#include "writer/imaging/file_closer.hpp"
#include "writer/imaging/palette.hpp"
#include "writer/imaging/scanline_deflate.hpp"
#include "writer/zlib_stream.hpp"

namespace zebrant {

namespace {

// libpng reports errors through a callback that must not return; it jumps back
// to the setjmp of the caller. Only plain data lives on that path.
template <typename State>
void on_error(png_structp png, png_const_charp message) {
  auto* state = static_cast<State*>(png_get_error_ptr(png));
  std::strncpy(state->error, message, sizeof state->error - 1);
  png_longjmp(png, 1);
}

void on_warning(png_structp, png_const_charp) {}

// Reading: the file and libpng's read structures, released in that order.
struct PngReadState {
  char error[200] = {};
};

struct PngReadHandles {
  png_structp png = nullptr;
  png_infop info = nullptr;
  ~PngReadHandles() { png_destroy_read_struct(&png, &info, nullptr); }
};

// Reads the header and sets up the conversion to 8-bit RGB or RGBA, taking the
// samples as coded (no gamma conversion), as viewers do. Returns false on a
// libpng error. No object with a destructor may live here (longjmp).
bool read_header(png_structp png, png_infop info, std::FILE* file, png_uint_32* width, png_uint_32* height,
                 int* channels) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_init_io(png, file);
  png_set_sig_bytes(png, 8);
  png_set_user_limits(png, PNG_UINT_31_MAX, PNG_UINT_31_MAX);
  png_read_info(png, info);
  png_set_expand(png);  // palette to RGB, low bit depths to 8, transparency to alpha
  png_set_scale_16(png);
  png_set_gray_to_rgb(png);
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  *width = png_get_image_width(png, info);
  *height = png_get_image_height(png, info);
  *channels = png_get_channels(png, info);
  return true;
}

bool read_pixels(png_structp png, png_infop info, png_bytep* rows) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_read_image(png, rows);
  png_read_end(png, info);
  return true;
}

using encoders::put_u32_big_endian;

void put_chunk(std::string& out, const char (&type)[5], std::string_view data) {
  put_u32_big_endian(out, static_cast<std::uint32_t>(data.size()));
  const std::size_t start = out.size();
  out.append(type, 4);
  out.append(data);
  // libdeflate's CRC uses the processor's carry-less multiply: several times zlib's speed.
  put_u32_big_endian(out, libdeflate_crc32(0, out.data() + start, out.size() - start));
}

// PNG colour types.
constexpr char kColourGrey = 0, kColourRgb = 2, kColourPalette = 3, kColourRgba = 6;

// The data of the header chunk.
std::string ihdr(std::size_t width, std::size_t height, int bit_depth, char colour_type) {
  std::string header;
  put_u32_big_endian(header, static_cast<std::uint32_t>(width));
  put_u32_big_endian(header, static_cast<std::uint32_t>(height));
  header += static_cast<char>(bit_depth);
  header += colour_type;
  header.append(3, '\0');  // deflate, adaptive filtering, no interlace
  return header;
}

// The whole file: header, palette (when there is one), resolution, the zlib
// stream of the scanlines in image data chunks, end.
std::string png_file(const std::string& header, const std::string& palette, double dpi,
                     const std::string& data) {
  std::string out = "\x89PNG\r\n\x1a\n";
  out.reserve(out.size() + data.size() + palette.size() + 128);
  put_chunk(out, "IHDR", header);
  if (!palette.empty()) put_chunk(out, "PLTE", palette);
  if (const std::uint32_t dpm = encoders::dots_per_metre(dpi)) {
    std::string physical;
    put_u32_big_endian(physical, dpm);
    put_u32_big_endian(physical, dpm);
    physical += '\x01';  // unit: metre
    put_chunk(out, "pHYs", physical);
  }
  constexpr std::size_t kMaxChunk = std::size_t{1} << 30;  // well inside PNG's 2^31 - 1
  for (std::size_t start = 0; start < data.size(); start += kMaxChunk) {
    put_chunk(out, "IDAT", std::string_view(data).substr(start, kMaxChunk));
  }
  put_chunk(out, "IEND", {});
  return out;
}

// True colour, with or without alpha (label sheets, images of many colours).
// Every row is stored with the Up filter: barcode rows and label sheet rows
// mostly repeat the row above, which the filter turns into zeros. The rows
// are filtered a strip at a time into zlib's stream, so that the encoder holds
// a strip rather than a second copy of the image (a label sheet is 22 MiB).
// zlib's fastest kind of matching (levels 1 to 3) takes less than half of
// its middle level's time on such rows; its level 3 gives files about twice
// that level's size.
constexpr int kTrueColourLevel = 3;

// Writes `row` Up-filtered against `above` (zeros above the first row) into
// `line` as the file stores it: `file_channels` bytes a pixel, where a grey or
// RGB row stored as RGBA is expanded here, so that no RGBA copy of the image
// is ever made. Opaque pixels differ from the opaque row above by zero alpha.
void filter_row_up(std::uint8_t* line, const std::uint8_t* row, const std::uint8_t* above, std::size_t width,
                   int source_channels, int file_channels) {
  const std::size_t source_bytes = width * static_cast<std::size_t>(source_channels);
  if (above != nullptr && std::memcmp(row, above, source_bytes) == 0) {
    std::memset(line, 0, width * static_cast<std::size_t>(file_channels));  // most rows: the one above again
  } else if (source_channels == file_channels) {
    if (above == nullptr) {
      std::memcpy(line, row, source_bytes);
    } else {
      for (std::size_t x = 0; x < source_bytes; ++x) line[x] = static_cast<std::uint8_t>(row[x] - above[x]);
    }
  } else {
    const bool grey = source_channels == 1;
    for (std::size_t x = 0; x < width; ++x, row += source_channels, line += file_channels) {
      for (int k = 0; k < 3; ++k) {
        const int sample = grey ? 0 : k;
        line[k] = static_cast<std::uint8_t>(row[sample] - (above ? above[sample] : 0));
      }
      line[3] = above ? 0 : 255;
      if (above) above += source_channels;
    }
  }
}

std::string true_colour_png(const Image& image, double dpi, PixelFormat file_format) {
  const auto width = static_cast<std::size_t>(image.width()),
             height = static_cast<std::size_t>(image.height());
  const int file_channels = file_format == PixelFormat::RGBA ? 4 : 3;
  const std::size_t stride = width * static_cast<std::size_t>(file_channels) + 1;
  constexpr std::uint8_t kFilterUp = 2;
  constexpr std::size_t kStripBytes = std::size_t{256} << 10;
  const std::size_t strip_rows = std::max<std::size_t>(1, kStripBytes / stride);
  std::vector<std::uint8_t> strip(strip_rows * stride);
  ZlibStream stream(kTrueColourLevel);
  for (std::size_t first = 0; first < height; first += strip_rows) {
    const std::size_t rows = std::min(strip_rows, height - first);
    for (std::size_t y = first; y < first + rows; ++y) {
      std::uint8_t* line = strip.data() + (y - first) * stride;
      line[0] = kFilterUp;
      filter_row_up(line + 1, image.row(static_cast<int>(y)),
                    y > 0 ? image.row(static_cast<int>(y - 1)) : nullptr, width, image.channels(),
                    file_channels);
    }
    stream.add(strip.data(), rows * stride);
  }
  const char colour_type = file_format == PixelFormat::RGBA ? kColourRgba : kColourRgb;
  return png_file(ihdr(width, height, 8, colour_type), {}, dpi, stream.finish());
}

// The smallest PNG bit depth that holds indices into a palette of `colours`.
int palette_bit_depth(std::size_t colours) {
  return colours <= 2 ? 1 : colours <= 4 ? 2 : colours <= 16 ? 4 : 8;
}

// Rows of one index a pixel packed `bit_depth` bits a pixel, leftmost pixel in
// the high bits, each row starting on a byte. Rows marked in `repeats` (equal
// to the row above) hold no indices and are left out: the encoder never reads
// them.
std::vector<std::uint8_t> pack_rows(const std::uint8_t* indices, std::size_t width, std::size_t height,
                                    int bit_depth, std::size_t row_bytes, const std::vector<bool>& repeats) {
  std::vector<std::uint8_t> packed(row_bytes * height);
  const std::size_t per_byte = static_cast<std::size_t>(8 / bit_depth);
  const std::size_t whole_bytes = width / per_byte;
  for (std::size_t y = 0; y < height; ++y) {
    if (repeats[y]) continue;
    const std::uint8_t* source = indices + y * width;
    std::uint8_t* target = packed.data() + y * row_bytes;
    // A byte at a time, its pixels shifted in from the left: the compiler
    // unrolls the inner loop for each depth.
    const auto pack = [&]<std::size_t kPerByte>() {
      for (std::size_t i = 0; i < whole_bytes; ++i, source += kPerByte) {
        unsigned byte = 0;
        for (std::size_t k = 0; k < kPerByte; ++k) byte = (byte << (8 / kPerByte)) | source[k];
        target[i] = static_cast<std::uint8_t>(byte);
      }
    };
    if (per_byte == 8)
      pack.template operator()<8>();
    else if (per_byte == 4)
      pack.template operator()<4>();
    else
      pack.template operator()<2>();
    if (whole_bytes < row_bytes) {  // the last pixels, the rest of their byte zero
      unsigned byte = 0;
      for (std::size_t k = 0; k < per_byte; ++k)
        byte = (byte << bit_depth) | (whole_bytes * per_byte + k < width ? source[k] : 0u);
      target[whole_bytes] = static_cast<std::uint8_t>(byte);
    }
  }
  return packed;
}

// A palette PNG written directly: the chunks are simple, and the image data
// goes through deflate_scanlines, whose cost follows the rows that differ
// where zlib's follows every byte.
std::string indexed_png(const Image& image, IndexedImage& indexed, double dpi) {
  const auto width = static_cast<std::size_t>(image.width()),
             height = static_cast<std::size_t>(image.height());
  const int bit_depth = indexed.grey_levels ? 8 : palette_bit_depth(indexed.palette.size());
  const std::size_t row_bytes = (width * bit_depth + 7) / 8;
  const std::string header =
      ihdr(width, height, bit_depth, indexed.grey_levels ? kColourGrey : kColourPalette);
  std::string palette;
  for (const Rgba& colour : indexed.palette) {
    palette += static_cast<char>(colour.r);
    palette += static_cast<char>(colour.g);
    palette += static_cast<char>(colour.b);
  }
  // At eight bits the rows are the indices; smaller depths pack the rows
  // that differ from the row above. Repeated rows are read by neither.
  const std::string data =
      bit_depth == 8 ? deflate_scanlines(indexed.indices.data(), row_bytes, height, &indexed.repeats)
                     : deflate_scanlines(pack_rows(indexed.indices.data(), width, height, bit_depth,
                                                   row_bytes, indexed.repeats)
                                             .data(),
                                         row_bytes, height, &indexed.repeats);

  return png_file(header, palette, dpi, data);
}

}  // namespace

std::string encoders::png(const Image& image, double dpi) {
  return png_with_hints(image, dpi, EncodingHints{});
}

std::string encoders::png_with_hints(const Image& image, double dpi, const EncodingHints& hints) {
  require_size(image, "PNG", PNG_UINT_31_MAX);
  // An RGB image of at most 256 colours (any barcode, most label sheets) is
  // stored as palette indices: the same pixels in a third of the bytes or
  // less. Greys alone in more levels than a small palette holds (black text on
  // white) are stored as grey levels: as many bytes, without a palette; fewer
  // greys (a symbol without text) as a palette of them, found in the same scan.
  // A grey image is stored as an RGB image of its greys would be. The
  // hints may name the two colours it holds, sparing the scan, and the rows
  // that repeat the row above, sparing their comparison.
  if (image.format() != PixelFormat::RGBA) {
    if (std::optional<IndexedImage> two = declared_two_colours(image, hints))
      return indexed_png(image, *two, dpi);
    if (std::optional<IndexedImage> greys = exact_greys(image, hints)) return indexed_png(image, *greys, dpi);
  }
  if (image.format() == PixelFormat::RGB) {
    if (std::optional<IndexedImage> indexed = exact_palette(image, hints))
      return indexed_png(image, *indexed, dpi);
  }
  return true_colour_png(image, dpi, image.format());
}

std::string encoders::png_rgba(const Image& image, double dpi) {
  require_size(image, "PNG", PNG_UINT_31_MAX);
  return true_colour_png(image, dpi, PixelFormat::RGBA);
}

Image read_png(const std::string& path) {
  const auto fail = [&path](const std::string& reason) {
    return ImageReadError("Cannot read the PNG file '" + path + "': " + reason);
  };
  const std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
  if (!file) throw fail(std::strerror(errno));
  png_byte signature[8] = {};
  if (std::fread(signature, 1, sizeof signature, file.get()) != sizeof signature ||
      png_sig_cmp(signature, 0, sizeof signature) != 0) {
    throw fail("not a PNG file");
  }
  PngReadState state;
  PngReadHandles handles;
  handles.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &state, on_error<PngReadState>, on_warning);
  if (handles.png == nullptr) throw std::bad_alloc();
  handles.info = png_create_info_struct(handles.png);
  if (handles.info == nullptr) throw std::bad_alloc();
  png_uint_32 width = 0, height = 0;
  int channels = 0;
  if (!read_header(handles.png, handles.info, file.get(), &width, &height, &channels))
    throw fail(state.error);
  if (channels != 3 && channels != 4) throw fail("unexpected channel count " + std::to_string(channels));
  Image image;
  try {
    image = Image(static_cast<int>(width), static_cast<int>(height),
                  channels == 4 ? PixelFormat::RGBA : PixelFormat::RGB, Rgba{});
  } catch (const std::length_error& error) {
    throw fail(error.what());
  }
  std::vector<png_bytep> rows(height);
  for (png_uint_32 y = 0; y < height; ++y) rows[y] = image.row(static_cast<int>(y));
  if (!read_pixels(handles.png, handles.info, rows.data())) throw fail(state.error);
  return image;
}

}  // namespace zebrant
