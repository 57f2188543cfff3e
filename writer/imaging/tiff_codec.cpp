// TIFF through libtiff, written to memory, LZW-compressed, with the resolution
// in inches. Alpha is kept as an unassociated extra sample.
#include <tiffio.h>

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <limits>
#include <vector>

#include "writer/imaging/codecs.hpp"
#include "writer/imaging/encoders.hpp"

namespace zebrant {

namespace {

// The file in memory that libtiff writes through the procedures below, and the
// last error it reported.
struct MemoryFile {
  std::vector<char> bytes;
  // May lie past the end of bytes after a seek: a read there gets nothing, and a write first fills
  // the gap with zeros.
  toff_t position = 0;
  std::string error;
};

MemoryFile& file_of(thandle_t handle) { return *static_cast<MemoryFile*>(handle); }

tmsize_t read_proc(thandle_t handle, void* data, tmsize_t size) {
  MemoryFile& file = file_of(handle);
  // The test comes before the subtraction below, which is unsigned and would wrap for a position
  // past the end. With 100 bytes and position 90, a request for 20 copies 10.
  if (size < 0 || file.position >= file.bytes.size()) return 0;
  const auto count = static_cast<std::size_t>(
      std::min<toff_t>(static_cast<toff_t>(size), file.bytes.size() - file.position));
  std::memcpy(data, file.bytes.data() + file.position, count);
  file.position += count;
  return static_cast<tmsize_t>(count);
}

tmsize_t write_proc(thandle_t handle, void* data, tmsize_t size) {
  MemoryFile& file = file_of(handle);
  if (size < 0) return -1;
  try {
    const toff_t end = file.position + static_cast<toff_t>(size);
    // Grows only for the part past the end, so libtiff can go back and patch offsets. Writing 4
    // bytes at position 8 of 10 overwrites two and appends two.
    if (end > file.bytes.size()) file.bytes.resize(end);
    std::memcpy(file.bytes.data() + file.position, data, static_cast<std::size_t>(size));
    file.position = end;
    return size;
  } catch (...) {
    return -1;  // libtiff reports a write error
  }
}

toff_t seek_proc(thandle_t handle, toff_t offset, int whence) {
  MemoryFile& file = file_of(handle);
  toff_t base = 0;
  if (whence == SEEK_CUR)
    base = file.position;
  else if (whence == SEEK_END)
    base = file.bytes.size();
  // Offsets come as unsigned; a backward seek wraps around, as it does for files.
  file.position = base + offset;
  // With 100 bytes, SEEK_END and an offset of -10 held as unsigned, the sum wraps to 90.
  return file.position;
}

// Nothing to release: the bytes belong to the caller's MemoryFile and must outlive TIFFClose.
int close_proc(thandle_t) { return 0; }

toff_t size_proc(thandle_t handle) { return file_of(handle).bytes.size(); }

// Zero means no mapping, so libtiff reads through read_proc instead.
int map_proc(thandle_t, void**, toff_t*) { return 0; }

void unmap_proc(thandle_t, void*, toff_t) {}

int on_error(TIFF*, void* user_data, const char*, const char* format, va_list arguments) {
  char message[512];
  // Text beyond 511 characters is cut off.
  std::vsnprintf(message, sizeof message, format, arguments);
  static_cast<MemoryFile*>(user_data)->error = message;
  return 1;  // handled: libtiff prints nothing
}

int on_warning(TIFF*, void*, const char*, const char*, va_list) { return 1; }

struct TiffHandles {
  TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
  TIFF* tiff = nullptr;
  ~TiffHandles() {
    if (tiff != nullptr) TIFFClose(tiff);
    TIFFOpenOptionsFree(options);
  }
};

}  // namespace

std::string encoders::tiff(const Image& image, double dpi) {
  require_size(image, "TIFF", std::numeric_limits<std::int32_t>::max());
  MemoryFile file;
  // Declared after file so that it is destroyed first: on a throw, TIFFClose may still write
  // through the procedures into file.
  TiffHandles handles;
  if (handles.options == nullptr) throw std::bad_alloc();
  // Set before opening, so that a failure to open is also recorded in file.
  TIFFOpenOptionsSetErrorHandlerExtR(handles.options, on_error, &file);
  TIFFOpenOptionsSetWarningHandlerExtR(handles.options, on_warning, &file);
  const auto fail = [&file]() -> ImageEncodeError {
    return ImageEncodeError("Cannot encode the image as TIFF: " +
                            (file.error.empty() ? "write error" : file.error));
  };
  handles.tiff = TIFFClientOpenExt("image.tiff", "w", &file, read_proc, write_proc, seek_proc, close_proc,
                                   size_proc, map_proc, unmap_proc, handles.options);
  if (handles.tiff == nullptr) throw fail();
  TIFF* tiff = handles.tiff;
  const bool alpha = image.format() == PixelFormat::RGBA;
  const auto width = static_cast<std::uint32_t>(image.width()),
             height = static_cast<std::uint32_t>(image.height());
  // The chain stops at the first tag refused. The strip size comes last because libtiff derives it
  // from the bytes in a row, which need width, sample size and channels.
  bool ok = TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, width) &&
            TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, height) && TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8) &&
            TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, image.channels()) &&
            TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB) &&
            TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG) &&
            TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_LZW) &&
            TIFFSetField(tiff, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT) &&
            TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tiff, 0));
  if (ok && alpha) {
    const std::uint16_t extra[] = {EXTRASAMPLE_UNASSALPHA};
    ok = TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, 1, extra);
  }
  // An unusable dpi only leaves the resolution tags out; the image is still written.
  if (ok && std::isfinite(dpi) && dpi > 0) {
    ok = TIFFSetField(tiff, TIFFTAG_XRESOLUTION, dpi) && TIFFSetField(tiff, TIFFTAG_YRESOLUTION, dpi) &&
         TIFFSetField(tiff, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
  }
  for (std::uint32_t y = 0; ok && y < height; ++y) {
    ok = TIFFWriteScanline(tiff, const_cast<std::uint8_t*>(image.row(static_cast<int>(y))), y, 0) == 1;
  }
  // Written explicitly because TIFFClose returns nothing that could report a failure here.
  ok = ok && TIFFWriteDirectory(tiff);
  if (!ok) throw fail();
  // Ownership is dropped first so the destructor cannot close twice. The close comes before the
  // copy because it may still flush into file.
  handles.tiff = nullptr;
  TIFFClose(tiff);
  return std::string(file.bytes.begin(), file.bytes.end());
}

}  // namespace zebrant
