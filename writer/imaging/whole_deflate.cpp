#include "writer/imaging/whole_deflate.hpp"

#include <libdeflate.h>

#include <memory>
#include <new>
#include <stdexcept>

namespace zebrant {

namespace {

struct CompressorDeleter {
  void operator()(libdeflate_compressor* compressor) const { libdeflate_free_compressor(compressor); }
};
using Compressor = std::unique_ptr<libdeflate_compressor, CompressorDeleter>;

// A compressor holds several hundred kilobytes of tables, so each thread keeps
// the one it made last instead of making one per image.
libdeflate_compressor* compressor_for(int level) {
  thread_local Compressor compressor;
  thread_local int compressor_level = 0;
  if (!compressor || compressor_level != level) {
    compressor.reset(libdeflate_alloc_compressor(level));
    if (!compressor) throw std::bad_alloc();
    compressor_level = level;
  }
  return compressor.get();
}

}  // namespace

std::string zlib_compress_whole(const std::uint8_t* data, std::size_t size, int level) {
  libdeflate_compressor* compressor = compressor_for(level);
  const std::size_t bound = libdeflate_zlib_compress_bound(compressor, size);
  // Left unset: zeroing a bound as large as the input would cost a pass of its own.
  const std::unique_ptr<char[]> buffer(new char[bound]);
  const std::size_t written = libdeflate_zlib_compress(compressor, data, size, buffer.get(), bound);
  // The bound always suffices; nothing written would mean a broken library.
  if (written == 0) throw std::runtime_error("libdeflate wrote no data within its own bound");
  return std::string(buffer.get(), written);
}

}  // namespace zebrant
