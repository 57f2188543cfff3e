// A label sheet: one page image of 52 labels in 13 rows of 4 cells, each label
// assembled from three pieces pasted onto the page.
#pragma once

#include <optional>
#include <string>

#include "app/caption.hpp"
#include "writer/image.hpp"

namespace labrivo {

inline constexpr int kSheetWidth = 2750;
inline constexpr int kSheetHeight = 2125;
inline constexpr int kSheetRows = 13;
inline constexpr int kSheetColumns = 4;
inline constexpr int kLabelsPerSheet = kSheetRows * kSheetColumns;
inline constexpr int kCellWidth = 650;
inline constexpr int kCellHeight = 150;
// Within its cell a label's bars piece starts at this column.
inline constexpr int kBarsColumn = 60;
// Sheets are drawn at this resolution; recording it lets a printer reproduce
// the 0.2 mm modules at true size.
inline constexpr double kSheetDpi = 300;

// The page is RGBA by definition and saved so (save()), but held as grey
// pixels while every piece placed on it is an opaque grey, as Labrivo's
// black-and-white labels and their smoothed captions are: 5.6 MiB where RGBA
// takes 22.3. A piece of any other colour turns it into RGBA first.
class LabelSheet {
 public:
  // An opaque white page.
  LabelSheet();

  // Places label `index` (0 to 51, along the rows) from its symbol image: the
  // printed code, then the top of the bars, then the caption (when there is one)
  // centred on the bars and covering the space above them.
  void place_label(int index, const zebrant::Image& symbol, const std::optional<PlacedCaption>& caption);

  const zebrant::Image& image() const { return image_; }
  // The page's pixels, for reading the labels back before the page is saved.
  zebrant::Image& pixels() { return image_; }

  // Writes the page to `path` as an RGBA PNG file recording kSheetDpi.
  void save(const std::string& path) const;

 private:
  // Pastes `piece` with its top-left corner at (x, y), holding the page in RGBA
  // from here on if the piece has a colour that grey cannot hold.
  void paste(const zebrant::Image& piece, int x, int y);

  zebrant::Image image_;
};

// "<letter code><first>-<last> barcodes.png"; a reprint's sheet is
// "<letter code><first>-<last> reprint barcodes.png", so that it never replaces
// the sheet that issued its labels.
std::string sheet_file_name(const std::string& letter_code, const std::string& first_number,
                            const std::string& last_number, bool reprint = false);

// "<letter code><first>-<last> labels.zpl": a roll's labels of one run, for
// the thermal printer; a reprint's are "<letter code><first>-<last> reprint
// labels.zpl", so that they never replace the run's.
std::string run_zpl_file_name(const std::string& letter_code, const std::string& first_number,
                              const std::string& last_number, bool reprint = false);

}  // namespace labrivo
