// A zlib stream of PNG scanlines made in time proportional to what differs
// between rows. Barcodes and label sheets repeat most rows exactly (every row
// through the bars is the same), and a general compressor would scan every
// byte of every copy; here a row that repeats the row above costs a few bits
// and a few instructions.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace zebrant {

// The zlib stream (RFC 1950) of `height` rows of `row_bytes` bytes each, stored
// one after the other in `rows`, each row preceded by PNG filter type 0 (None):
// exactly the data of a PNG IDAT. The stream is one deflate block with the fixed
// Huffman codes (RFC 1951); repeats of the row above and runs of one byte are
// coded as back references.
// `repeats`, when given, tells for each row whether it equals the row above,
// which the caller may already know; such rows are then never read, so they
// need not be filled. Otherwise the rows are compared here.
std::string deflate_scanlines(const std::uint8_t* rows, std::size_t row_bytes, std::size_t height,
                              const std::vector<bool>* repeats = nullptr);

}  // namespace zebrant
