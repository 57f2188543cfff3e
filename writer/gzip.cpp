#include "writer/gzip.hpp"

#include <stdexcept>

#include "writer/zlib_stream.hpp"

namespace zebrant {

std::string gzip_compress(std::string_view data, const std::string& file_name, std::time_t modified) {
  ZlibStream compressor(9, /*gzip=*/true);
  std::string name = file_name;  // zlib wants a mutable, NUL-terminated buffer
  gz_header header{};
  header.name = reinterpret_cast<Bytef*>(name.data());
  header.time = static_cast<uLong>(modified);
  header.os = 255;  // unknown, as the format recommends when it does not matter
  if (deflateSetHeader(&compressor.stream(), &header) != Z_OK) {
    throw std::runtime_error("Cannot write the gzip header.");
  }
  compressor.add(reinterpret_cast<const std::uint8_t*>(data.data()), data.size());
  return compressor.finish();
}

}  // namespace zebrant
