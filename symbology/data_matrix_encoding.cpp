// Data Matrix (ECC 200) through libdmtx: it places the codewords and computes
// the error correction; this file asks for a size and reads the modules off
// the one-pixel-per-module image the library draws.
#include <dmtx.h>

#include <charconv>
#include <memory>
#include <stdexcept>
#include <vector>

#include "symbology/errors.hpp"
#include "symbology/matrix_encoding.hpp"

namespace zebrant {

namespace {

constexpr int kSizes = DmtxSymbolSquareCount + DmtxSymbolRectCount;
// libdmtx interleaves the codewords of 144x144 otherwise than the standard
// and other readers do (zxing-cpp reads none of its 144x144 symbols), so the
// largest size offered is the next one down.
constexpr int kLargestSquare = DmtxSymbol132x132;
constexpr int kGroupSeparator = 0x1D;

MatrixSize size_of(int index) {
  return {dmtxGetSymbolAttribute(DmtxSymAttribSymbolRows, index),
          dmtxGetSymbolAttribute(DmtxSymAttribSymbolCols, index)};
}

int index_of(MatrixSize size) {
  for (int index = 0; index < kSizes; ++index) {
    if (size_of(index) == size) return index;
  }
  throw std::invalid_argument("No Data Matrix size is " + data_matrix_size_name(size) + ".");
}

struct EncodeDestroy {
  void operator()(DmtxEncode* encode) const { dmtxEncodeDestroy(&encode); }
};

// What a size holds in ASCII encodation: one codeword for a character up to
// 127 or two digits, two for a byte above.
std::string capacity_fault(int index, std::string_view data) {
  const int words = dmtxGetSymbolAttribute(DmtxSymAttribSymbolDataWords, index);
  return "The data does not fit a Data Matrix of " + data_matrix_size_name(size_of(index)) +
         " modules: it holds at most " + std::to_string(words) + " bytes (" + std::to_string(2 * words) +
         " digits); the data has " + std::to_string(data.size()) + " bytes.";
}

}  // namespace

std::optional<MatrixSize> data_matrix_size_named(std::string_view name) {
  const std::size_t cross = name.find('x');
  if (cross == std::string_view::npos) return std::nullopt;
  MatrixSize size;
  const auto read = [](std::string_view digits, int& value) {
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    return error == std::errc() && end == digits.data() + digits.size() && !digits.empty() &&
           digits[0] != '+';
  };
  if (!read(name.substr(0, cross), size.rows) || !read(name.substr(cross + 1), size.columns))
    return std::nullopt;
  for (int index = 0; index < kSizes; ++index) {
    if (size_of(index) == size && index != DmtxSymbol144x144) return size;
  }
  return std::nullopt;
}

std::string data_matrix_size_name(MatrixSize size) {
  return std::to_string(size.rows) + "x" + std::to_string(size.columns);
}

ModulePattern encode_data_matrix(std::string_view data, const DataMatrixEncoding& encoding) {
  const std::unique_ptr<DmtxEncode, EncodeDestroy> encode(dmtxEncodeCreate());
  if (!encode) throw std::bad_alloc();
  const int requested = encoding.size ? index_of(*encoding.size) : DmtxSymbolSquareAuto;
  // ASCII encodation: digits in pairs, one codeword a character. The library's
  // search for the best mix of modes costs a hundred times as much.
  dmtxEncodeSetProp(encode.get(), DmtxPropScheme, DmtxSchemeAscii);
  dmtxEncodeSetProp(encode.get(), DmtxPropSizeRequest, requested);
  dmtxEncodeSetProp(encode.get(), DmtxPropModuleSize, 1);
  dmtxEncodeSetProp(encode.get(), DmtxPropMarginSize, 0);
  dmtxEncodeSetProp(encode.get(), DmtxPropPixelPacking, DmtxPack8bppK);
  if (encoding.gs1) dmtxEncodeSetProp(encode.get(), DmtxPropFnc1, kGroupSeparator);
  std::vector<unsigned char> bytes(data.begin(), data.end());
  if (encoding.gs1) bytes.insert(bytes.begin(), kGroupSeparator);  // the leading FNC1
  if (dmtxEncodeDataMatrix(encode.get(), static_cast<int>(bytes.size()), bytes.data()) == DmtxFail ||
      (encode->region.sizeIdx > kLargestSquare && encode->region.sizeIdx < DmtxSymbolSquareCount)) {
    throw BarcodeError(capacity_fault(encoding.size ? requested : kLargestSquare, data));
  }
  const MatrixSize size = size_of(encode->region.sizeIdx);
  // The image's first row is the symbol's bottom row. Its pixels are read
  // directly, one byte each (asked for above), where the library's reading
  // call for each pixel cost a fifth of the whole encoding.
  DmtxImage* image = encode->image;
  const int step = dmtxImageGetByteOffset(image, 1, 0) - dmtxImageGetByteOffset(image, 0, 0);
  ModulePattern rows(static_cast<std::size_t>(size.rows),
                     std::string(static_cast<std::size_t>(size.columns), '0'));
  for (int y = 0; y < size.rows; ++y) {
    std::string& row = rows[static_cast<std::size_t>(size.rows - 1 - y)];
    const unsigned char* pixel = image->pxl + dmtxImageGetByteOffset(image, 0, y);
    for (int x = 0; x < size.columns; ++x, pixel += step) {
      if (*pixel < 128) row[static_cast<std::size_t>(x)] = '1';
    }
  }
  return rows;
}

}  // namespace zebrant
