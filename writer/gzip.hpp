// gzip (RFC 1952) compression of a whole byte string in memory.
#pragma once

#include <ctime>
#include <string>
#include <string_view>

namespace zebrant {

// Compresses `data` at level 9 into one gzip member whose header carries
// `file_name` (the base name of the file it is meant for) and `modified`.
// Throws std::runtime_error when zlib fails.
std::string gzip_compress(std::string_view data, const std::string& file_name, std::time_t modified);

}  // namespace zebrant
