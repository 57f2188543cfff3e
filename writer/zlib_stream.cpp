#include "writer/zlib_stream.hpp"

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace zebrant {

ZlibStream::ZlibStream(int level, bool gzip) {
  // 15 window bits plus 16 asks zlib for a gzip wrapper instead of a zlib one.
  if (deflateInit2(&stream_, level, Z_DEFLATED, gzip ? 15 + 16 : 15, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
    throw std::runtime_error("Cannot start zlib compression.");
  }
}

ZlibStream::~ZlibStream() { deflateEnd(&stream_); }

void ZlibStream::run(int flush) {
  int status = Z_OK;
  do {
    if (stream_.avail_out == 0) {  // more room, as much again
      const std::size_t used = stream_.total_out;
      out_.resize(std::max<std::size_t>(2 * used, 16384));
      stream_.next_out = reinterpret_cast<Bytef*>(out_.data() + used);
      stream_.avail_out = static_cast<uInt>(std::min<std::size_t>(out_.size() - used, 1u << 30));
    }
    status = deflate(&stream_, flush);
    if (status == Z_STREAM_ERROR) throw std::runtime_error("zlib compression failed.");
  } while (flush == Z_FINISH ? status != Z_STREAM_END : stream_.avail_in > 0);
}

void ZlibStream::add(const std::uint8_t* data, std::size_t size) {
  // zlib counts in uInt: very large inputs go in slices.
  while (size > 0) {
    const std::size_t slice = std::min<std::size_t>(size, 1u << 30);
    stream_.next_in = const_cast<Bytef*>(data);
    stream_.avail_in = static_cast<uInt>(slice);
    run(Z_NO_FLUSH);
    data += slice;
    size -= slice;
  }
}

std::string ZlibStream::finish() {
  stream_.next_in = nullptr;
  stream_.avail_in = 0;
  run(Z_FINISH);
  out_.resize(stream_.total_out);
  return std::move(out_);
}

}  // namespace zebrant
