// Compression through zlib fed in pieces: what is compressed need not be held
// whole in memory.
#pragma once

#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace zebrant {

class ZlibStream {
 public:
  // A zlib stream (RFC 1950) at `level` (1 to 9); with `gzip`, a gzip member
  // (RFC 1952) instead. Throws std::runtime_error when zlib cannot start.
  explicit ZlibStream(int level, bool gzip = false);
  ~ZlibStream();
  ZlibStream(const ZlibStream&) = delete;
  ZlibStream& operator=(const ZlibStream&) = delete;

  // zlib's own stream, for settings made before the first add (a gzip header).
  z_stream& stream() { return stream_; }

  // Compresses the next `size` bytes.
  void add(const std::uint8_t* data, std::size_t size);
  // Ends the stream and gives all that was compressed.
  std::string finish();

 private:
  // Runs deflate with `flush` until zlib has taken all input (or ended).
  void run(int flush);

  z_stream stream_{};
  std::string out_;
};

}  // namespace zebrant
