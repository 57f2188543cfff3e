// A label layout: the stock a run prints on (a sheet of paper or a thermal
// roll), where each label lies on it, and what each label holds. Built-in
// layouts are chosen by name; a user's layout is a settings file
// ("labrivo-layout.ini" in the folder, or any file given by name) whose every
// value is checked before anything is made.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/run_refused.hpp"

namespace labrivo {

inline constexpr const char* kDefaultLayoutName = "sheet-52";
inline constexpr const char* kLayoutFileName = "labrivo-layout.ini";

// A layout that cannot be used; the message names the file, the line and the
// key ("labrivo-layout.ini, line 4, key rows: ..."). Nothing is made.
class LayoutError : public RunRefused {
 public:
  using RunRefused::RunRefused;
};

enum class Stock { sheet, roll };

struct LabelLayout {
  std::string name;  // a built-in name, or the file's name
  Stock stock = Stock::sheet;
  // The paper as it is printed, orientation applied (sheets only).
  double paper_width_mm = 215.9, paper_height_mm = 279.4;
  int columns = 1, rows = 1;
  double label_width_mm = 50, label_height_mm = 25;
  double left_mm = 0, top_mm = 0, pitch_x_mm = 50, pitch_y_mm = 25;
  std::string symbology = "code39";  // code39, code128, qr, datamatrix
  std::string data = "{code}{number}";
  bool header_lines = true;
  bool number_text = true;
  int copies = 1;  // labels per number, next to each other
  int dpi = 300;
  double module_width_mm = 0.2;
  int labels_per_page = 52;  // rolls: the labels of one run unit

  // Where each key was set, for messages about values that only a run can
  // check (the data with the run's letter code).
  std::string file;
  std::map<std::string, int, std::less<>> key_lines;

  // Labels on one page (a roll's run unit).
  int cells_per_page() const { return stock == Stock::roll ? labels_per_page : columns * rows; }
  bool two_dimensional() const { return symbology == "qr" || symbology == "datamatrix"; }
};

// The built-in layouts' names, the default first.
const std::vector<std::string>& built_in_layout_names();

// The built-in layout `name`; nothing for another name.
std::optional<LabelLayout> built_in_layout(std::string_view name);

// The layout written in `text`, read as the file `file_name`. Throws
// LayoutError (and IniError for text that is no settings file).
LabelLayout parse_layout(std::string_view text, std::string_view file_name);

// A built-in layout by name, else the layout file `name_or_file` (relative to
// `folder`). Throws LayoutError for a file that does not exist.
LabelLayout choose_layout(const std::string& name_or_file, const std::filesystem::path& folder);

// The layout a run in `folder` uses when none is chosen: the folder's
// "labrivo-layout.ini" when there is one, else sheet-52.
LabelLayout folder_layout(const std::filesystem::path& folder);

// What a label of `layout` encodes for the letter code (as labels carry it)
// and six-digit number.
std::string label_data(const LabelLayout& layout, const std::string& letter_code, const std::string& number);

// `mm` in whole pixels at `dpi`, rounded.
int pixels_of(double mm, int dpi);

// The label's width and height in pixels at the layout's dpi.
// Labels are drawn in colour (RGB), bytes a pixel.
inline constexpr int kLabelChannels = 3;
struct LabelPixels {
  int width, height;
};
LabelPixels label_pixels(const LabelLayout& layout);

// The backing left between the labels of a roll's preview.
inline constexpr double kRollGapMm = 2.0;

// The size of a page of `layout` in pixels, computed wide enough for any
// layout that parses, so that a size too large to draw can be refused.
struct PagePixels {
  long long width, height;
};
PagePixels page_pixels(const LabelLayout& layout);

// "<file>, line N, key K: <why>; nothing was made."
LayoutError layout_error(const LabelLayout& layout, std::string_view key, std::string_view why);

}  // namespace labrivo
