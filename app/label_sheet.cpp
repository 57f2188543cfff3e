#include "app/label_sheet.hpp"

#include <stdexcept>

#include "writer/image_files.hpp"

namespace labrivo {

using zebrant::Image;

LabelSheet::LabelSheet()
    : image_(kSheetWidth, kSheetHeight, zebrant::PixelFormat::Grey, {255, 255, 255, 255}) {}

void LabelSheet::paste(const Image& piece, int x, int y) {
  if (image_.format() == zebrant::PixelFormat::Grey && !piece.opaque_grey())
    image_ = image_.converted(zebrant::PixelFormat::RGBA);
  image_.paste(piece, x, y);
}

void LabelSheet::save(const std::string& path) const { zebrant::save_rgba_png(image_, path, kSheetDpi); }

void LabelSheet::place_label(int index, const Image& symbol, const std::optional<PlacedCaption>& caption) {
  if (index < 0 || index >= kLabelsPerSheet) {
    throw std::out_of_range("Label " + std::to_string(index) + " does not exist on a sheet of " +
                            std::to_string(kLabelsPerSheet) + ".");
  }
  const int left = kCellWidth * (index % kSheetColumns);
  const int top = kCellHeight * (index / kSheetColumns);
  const int x = symbol.width();
  const int y = symbol.height();
  // The printed code lies within symbol rows y - 35 to y - 16; the bars begin
  // at symbol row 11, so rows 1 to 53 show their top 43 rows. Cell rows 183
  // and 184 stay white between bars and code.
  paste(symbol.crop(1, y - 35, x - 1, y - 16), left + 50, top + 185);
  paste(symbol.crop(1, 1, x - 1, 53), left + kBarsColumn, top + 130);
  if (caption) {
    // Centred on the bars piece; pasted last, it covers only the white above the bars.
    const int shift = (x - caption->strip_width) / 2;
    paste(caption->piece, left + kBarsColumn + shift, top + 90);
  }
}

std::string sheet_file_name(const std::string& letter_code, const std::string& first_number,
                            const std::string& last_number, bool reprint) {
  return letter_code + first_number + "-" + last_number + (reprint ? " reprint" : "") + " barcodes.png";
}

std::string run_zpl_file_name(const std::string& letter_code, const std::string& first_number,
                              const std::string& last_number, bool reprint) {
  return letter_code + first_number + "-" + last_number + (reprint ? " reprint" : "") + " labels.zpl";
}

}  // namespace labrivo
