// The decoder part of the library: zxing-cpp reads the images back.
#include <algorithm>

#include "writer/image_decoder.hpp"

#define ZX_USE_UTF8 1
#include <ZXing/ReadBarcode.h>

namespace zebrant {

bool decoder_available() { return true; }

namespace {

// The symbologies this library draws: the linear ones and two matrices.
const ZXing::BarcodeFormats kDrawn =
    ZXing::BarcodeFormat::LinearCodes | ZXing::BarcodeFormat::QRCode | ZXing::BarcodeFormat::DataMatrix;

ZXing::BarcodeFormats formats_to_search(std::string_view format) {
  if (format.empty()) return ZXing::BarcodeFormat::LinearCodes;
  const ZXing::BarcodeFormat wanted = ZXing::BarcodeFormatFromString(std::string(format));
  if (wanted == ZXing::BarcodeFormat::None || !kDrawn.testFlag(wanted))
    throw std::invalid_argument("The decoder reads no symbology named '" + std::string(format) + "'.");
  return wanted;
}

bool blank_row(const Image& image, int y) {
  for (int x = 0; x < image.width(); ++x) {
    const Rgba pixel = image.pixel(x, y);
    if (pixel.r + pixel.g + pixel.b < 3 * 128) return false;
  }
  return true;
}

// The rows from the top down to below the symbol by as much as lies above it.
// zxing-cpp 1.4 finds a Data Matrix only where the middle of the image lies
// inside the symbol, which the text under it moves out; a scanner is aimed at
// the symbol itself.
int symbol_band_bottom(const Image& image) {
  int top = 0;
  while (top < image.height() && blank_row(image, top)) ++top;
  int bottom = top;
  while (bottom < image.height() && !blank_row(image, bottom)) ++bottom;
  return std::min(image.height(), bottom + top) - 1;
}

}  // namespace

std::vector<DecodedSymbol> decode_symbols(const Image& image, const std::optional<PixelRect>& region,
                                          std::string_view format, int max_symbols) {
  const ZXing::BarcodeFormats formats = formats_to_search(format);
  int left = 0, top = 0, right = image.width() - 1, bottom = image.height() - 1;
  if (region) {
    left = std::max(left, region->left);
    top = std::max(top, region->top);
    right = std::min(right, region->right);
    bottom = std::min(bottom, region->bottom);
  } else if (formats == ZXing::BarcodeFormat::DataMatrix && !image.empty()) {
    bottom = symbol_band_bottom(image);
  }
  if (image.empty() || right < left || bottom < top) return {};

  const auto pixel_format = image.format() == PixelFormat::RGBA   ? ZXing::ImageFormat::RGBX
                            : image.format() == PixelFormat::Grey ? ZXing::ImageFormat::Lum
                                                                  : ZXing::ImageFormat::RGB;
  const ZXing::ImageView whole(image.data().data(), image.width(), image.height(), pixel_format);
  const ZXing::ImageView view = whole.cropped(left, top, right - left + 1, bottom - top + 1);
  // Rendered symbols lie straight; turning the image round would only cost time.
  auto hints = ZXing::DecodeHints().setFormats(formats).setTryHarder(true).setTryRotate(false);
  if (max_symbols > 0) hints.setMaxNumberOfSymbols(static_cast<uint8_t>(std::min(max_symbols, 255)));

  std::vector<DecodedSymbol> found;
  for (const ZXing::Result& result : ZXing::ReadBarcodes(view, hints)) {
    if (!result.isValid()) continue;
    found.push_back(
        {ZXing::ToString(result.format()), result.text(), result.contentType() == ZXing::ContentType::GS1});
  }
  return found;
}

}  // namespace zebrant
