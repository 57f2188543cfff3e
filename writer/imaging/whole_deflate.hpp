// A whole buffer as one zlib stream (RFC 1950), compressed by libdeflate, which
// takes well under half of zlib's time for the same size on PNG scanlines.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace zebrant {

// The zlib stream of `size` bytes at `data`, at libdeflate's `level` (1 to 12).
// Safe to call from several threads at once. Throws std::bad_alloc when the
// compressor or the output cannot be allocated, std::runtime_error should
// libdeflate fail.
std::string zlib_compress_whole(const std::uint8_t* data, std::size_t size, int level);

}  // namespace zebrant
