#include "writer/gzip.hpp"

#include <zlib.h>

#include <algorithm>
#include <stdexcept>

namespace zebrant {

namespace {

// Owns an initialised deflate stream.
class Deflater {
 public:
  Deflater() {
    // 15 window bits plus 16 asks zlib for a gzip wrapper instead of a zlib one.
    if (deflateInit2(&stream_, 9, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
      throw std::runtime_error("Cannot start gzip compression.");
    }
  }
  ~Deflater() { deflateEnd(&stream_); }
  Deflater(const Deflater&) = delete;
  Deflater& operator=(const Deflater&) = delete;

  z_stream& stream() { return stream_; }

 private:
  z_stream stream_{};
};

}  // namespace

std::string gzip_compress(std::string_view data, const std::string& file_name, std::time_t modified) {
  Deflater deflater;
  z_stream& stream = deflater.stream();

  std::string name = file_name;  // zlib wants a mutable, NUL-terminated buffer
  gz_header header{};
  header.name = reinterpret_cast<Bytef*>(name.data());
  header.time = static_cast<uLong>(modified);
  header.os = 255;  // unknown, as the format recommends when it does not matter
  if (deflateSetHeader(&stream, &header) != Z_OK) throw std::runtime_error("Cannot write the gzip header.");

  std::string out;
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  std::size_t input_left = data.size();
  char buffer[16384];
  int status = Z_OK;
  do {
    // zlib counts in uInt; feed very large inputs in slices.
    if (stream.avail_in == 0 && input_left > 0) {
      const std::size_t slice = std::min<std::size_t>(input_left, 1u << 30);
      stream.avail_in = static_cast<uInt>(slice);
      input_left -= slice;
    }
    stream.next_out = reinterpret_cast<Bytef*>(buffer);
    stream.avail_out = sizeof buffer;
    status = deflate(&stream, input_left == 0 ? Z_FINISH : Z_NO_FLUSH);
    if (status == Z_STREAM_ERROR) throw std::runtime_error("gzip compression failed.");
    out.append(buffer, sizeof buffer - stream.avail_out);
  } while (status != Z_STREAM_END);
  return out;
}

}  // namespace zebrant
