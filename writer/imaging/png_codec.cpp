// PNG through libpng: encoding with a resolution chunk, and reading any PNG.
#include <png.h>

#include <cstring>
#include <limits>
#include <vector>

#include "writer/imaging/codecs.hpp"
#include "writer/imaging/encoders.hpp"

namespace zebrant {

namespace {

// libpng reports errors through a callback that must not return; it jumps back
// to the setjmp in write_rows. Only plain data lives on that path.
struct PngWriteState {
  std::string* out = nullptr;
  bool out_of_memory = false;
  char error[200] = {};
};

void on_error(png_structp png, png_const_charp message) {
  auto* state = static_cast<PngWriteState*>(png_get_error_ptr(png));
  std::strncpy(state->error, message, sizeof state->error - 1);
  png_longjmp(png, 1);
}

void on_warning(png_structp, png_const_charp) {}

void on_write(png_structp png, png_bytep data, png_size_t length) {
  auto* state = static_cast<PngWriteState*>(png_get_io_ptr(png));
  try {
    state->out->append(reinterpret_cast<const char*>(data), length);
    return;
  } catch (...) {
    state->out_of_memory = true;
  }
  png_error(png, "out of memory");
}

void on_flush(png_structp) {}

// Fast but good for barcodes and label sheets: long runs of one colour
// compress well with the Sub and Up filters and a middle zlib level.
constexpr int kCompressionLevel = 6;
constexpr int kFilters = PNG_FILTER_NONE | PNG_FILTER_SUB | PNG_FILTER_UP;

// No object with a destructor may live in this function: libpng leaves it by longjmp.
bool write_rows(png_structp png, png_infop info, const Image& image, png_bytep* rows, double dpi) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_user_limits(png, PNG_UINT_31_MAX, PNG_UINT_31_MAX);
  png_set_IHDR(png, info, static_cast<png_uint_32>(image.width()), static_cast<png_uint_32>(image.height()), 8,
               image.format() == PixelFormat::RGBA ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (const std::uint32_t dpm = encoders::dots_per_metre(dpi)) {
    png_set_pHYs(png, info, dpm, dpm, PNG_RESOLUTION_METER);
  }
  png_set_compression_level(png, kCompressionLevel);
  png_set_filter(png, PNG_FILTER_TYPE_BASE, kFilters);
  png_write_info(png, info);
  png_write_image(png, rows);
  png_write_end(png, info);
  return true;
}

struct PngWriteHandles {
  png_structp png = nullptr;
  png_infop info = nullptr;
  ~PngWriteHandles() { png_destroy_write_struct(&png, &info); }
};

struct PngImageHandle {
  png_image image{};
  PngImageHandle() { image.version = PNG_IMAGE_VERSION; }
  ~PngImageHandle() { png_image_free(&image); }
};

}  // namespace

std::string encoders::png(const Image& image, double dpi) {
  require_size(image, "PNG", PNG_UINT_31_MAX);
  std::string out;
  PngWriteState state;
  state.out = &out;
  PngWriteHandles handles;
  handles.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &state, on_error, on_warning);
  if (handles.png == nullptr) throw std::bad_alloc();
  handles.info = png_create_info_struct(handles.png);
  if (handles.info == nullptr) throw std::bad_alloc();
  png_set_write_fn(handles.png, &state, on_write, on_flush);
  std::vector<png_bytep> rows(static_cast<std::size_t>(image.height()));
  for (int y = 0; y < image.height(); ++y) rows[y] = const_cast<png_bytep>(image.row(y));
  if (!write_rows(handles.png, handles.info, image, rows.data(), dpi)) {
    if (state.out_of_memory) throw std::bad_alloc();
    throw ImageEncodeError(std::string("Cannot encode the image as PNG: ") + state.error);
  }
  return out;
}

Image read_png(const std::string& path) {
  PngImageHandle handle;
  png_image& image = handle.image;
  if (!png_image_begin_read_from_file(&image, path.c_str())) {
    throw ImageReadError("Cannot read the PNG file '" + path + "': " + image.message);
  }
  const bool alpha = (image.format & PNG_FORMAT_FLAG_ALPHA) != 0;
  image.format = alpha ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
  if (image.width > static_cast<png_uint_32>(std::numeric_limits<int>::max()) ||
      image.height > static_cast<png_uint_32>(std::numeric_limits<int>::max())) {
    throw ImageReadError("Cannot read the PNG file '" + path + "': the image is too large.");
  }
  Image result;
  try {
    result = Image(static_cast<int>(image.width), static_cast<int>(image.height),
                   alpha ? PixelFormat::RGBA : PixelFormat::RGB, Rgba{});
  } catch (const std::length_error& error) {
    throw ImageReadError("Cannot read the PNG file '" + path + "': " + error.what());
  }
  if (!png_image_finish_read(&image, nullptr, result.data().data(), 0, nullptr)) {
    throw ImageReadError("Cannot read the PNG file '" + path + "': " + image.message);
  }
  return result;
}

}  // namespace zebrant
