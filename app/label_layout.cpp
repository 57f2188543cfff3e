/*
 * Supplies label layouts, built in or read from an ini file, and derives from them each label's
 * data and the pixel sizes of labels and pages. File entries go through a LayoutReader, which
 * takes them one by one and only then settles and checks what depends on several keys. Its
 * refusals are built by layout_error, which looks up the blamed key's line in `key_lines`, so that
 * map must be filled before a value is judged. Built-in layouts are made directly and pass none of
 * these checks. label_data relies on the reader's template check.
 */
#include "app/label_layout.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <system_error>

#include "app/ini_file.hpp"
#include "core/shown_text.hpp"
#include "symbology/matrix.hpp"
#include "symbology/registry.hpp"
#include "writer/base_writer.hpp"
#include "writer/image_limits.hpp"
#include "writer/zpl_writer.hpp"

namespace labrivo {

namespace fs = std::filesystem;

namespace {

constexpr double kLetterWidthMm = 215.9, kLetterHeightMm = 279.4;
constexpr double kA4WidthMm = 210, kA4HeightMm = 297;
// Edges closer than this count as touching, not overlapping or sticking out.
constexpr double kToleranceMm = 0.01;

// A symbology a layout file may name, with the module width used when the file sets none. The
// linear ones' 0.2 mm is 2.36 dots at 300 dpi but only 1.6 at 203, which check_whole refuses, so
// such a layout must set module_width_mm itself.
struct SymbologyDefaults {
  std::string_view name;
  double module_width_mm;
};
constexpr SymbologyDefaults kSymbologies[] = {{"code39", 0.2},
                                              {"code128", 0.2},
                                              {"qr", zebrant::QRCode::MODULE},
                                              {"datamatrix", zebrant::DataMatrix::MODULE}};

// Printed when a key is unknown. It is plain text, so a key added to the chain in
// LayoutReader::read must be added here too.
constexpr std::string_view kKeys =
    "paper, orientation, columns, rows, label_width_mm, label_height_mm, left_mm, top_mm, pitch_x_mm, "
    "pitch_y_mm, symbology, data, header_lines, number_text, copies, dpi, module_width_mm and "
    "labels_per_page";

// All lengths are millimetres, passed by position: two swapped ones still compile. Fields not set
// here, such as dpi, data and module width, keep LabelLayout's defaults.
LabelLayout sheet(std::string name, double paper_width, double paper_height, int columns, int rows,
                  double label_width, double label_height, double left, double top, double pitch_x,
                  double pitch_y, std::string symbology) {
  LabelLayout layout;
  layout.name = layout.file = std::move(name);
  layout.paper_width_mm = paper_width, layout.paper_height_mm = paper_height;
  layout.columns = columns, layout.rows = rows;
  layout.label_width_mm = label_width, layout.label_height_mm = label_height;
  layout.left_mm = left, layout.top_mm = top, layout.pitch_x_mm = pitch_x, layout.pitch_y_mm = pitch_y;
  layout.symbology = std::move(symbology);
  return layout;
}

// Builds new copies on each call, so a caller may move a layout out of the result.
std::vector<LabelLayout> built_ins() {
  // The 52-up sheet: 2750 by 2125 pixels at 300 dpi in 4 columns of 650 and
  // 13 rows of 150 pixels, made as it always was (LabelSheet).
  constexpr double kPixel = 25.4 / 300;
  // The Letter sides are passed longer first, which makes the sheet landscape. Sizes are whole
  // pixels turned into millimetres (650 * 25.4 / 300 = 55.03), so that pixels_of gives exactly 650
  // and 150 again at 300 dpi.
  LabelLayout sheet_52 = sheet(kDefaultLayoutName, kLetterHeightMm, kLetterWidthMm, 4, 13, 650 * kPixel,
                               150 * kPixel, 0, 0, 650 * kPixel, 150 * kPixel, "code39");
  // US Letter 30-up address labels of 1 by 2 5/8 inches.
  LabelLayout letter_30 = sheet("letter-30", kLetterWidthMm, kLetterHeightMm, 3, 10, 66.7, 25.4, 4.8, 12.7,
                                69.85, 25.4, "code39");
  // A4 65-up labels: Code 39 would not fit their 38.1 mm.
  LabelLayout a4_65 =
      sheet("a4-65", kA4WidthMm, kA4HeightMm, 5, 13, 38.1, 21.2, 4.75, 10.7, 40.6, 21.2, "code128");
  // A roll has no paper size: page_pixels works from the label size and labels_per_page alone. The
  // pitches equal the label's sides, and the gap between labels is added there.
  LabelLayout roll;
  roll.name = roll.file = "roll-50x25";
  roll.stock = Stock::roll;
  roll.label_width_mm = roll.pitch_x_mm = 50.8;
  roll.label_height_mm = roll.pitch_y_mm = 25.4;
  roll.symbology = "code128";
  roll.dpi = 203;
  roll.module_width_mm = 0.254;  // two dots at 203 dpi
  return {sheet_52, letter_30, a4_65, roll};
}

// Reads one file into one layout. It serves for a single call of read, which moves the finished
// layout out.
class LayoutReader {
 public:
  // The file name is set before anything is read because every refusal begins with it.
  LayoutReader(std::string_view file_name) { layout_.name = layout_.file = std::string(file_name); }

  LabelLayout read(const std::vector<IniEntry>& entries) {
    // Paper and orientation are kept as text until the loop ends, since they may come in either
    // order and the sides depend on both.
    std::string paper = "letter", orientation = "portrait";
    bool module_given = false;
    for (const IniEntry& entry : entries) {
      entry_ = &entry;
      // Recorded before the checks below so that a refusal can name the line. A key's presence in
      // the map also means "the file sets this", which place_paper, check_whole and
      // check_page_size ask.
      layout_.key_lines[entry.key] = entry.line;
      if (!entry.section.empty()) refuse("this file has no sections, not [" + shown(entry.section) + "]");
      const std::string& key = entry.key;
      if (key == "paper") {
        paper = entry.value;
        // Checked now, while `entry_` still gives the key to blame; place_paper later takes the
        // text apart again without checking it.
        paper_of(entry.value);
      } else if (key == "orientation") {
        if (entry.value != "portrait" && entry.value != "landscape")
          refuse("orientation must be portrait or landscape, not \"" + shown(entry.value) + "\"");
        orientation = entry.value;
      } else if (key == "columns") {
        layout_.columns = whole(1, 100);
      } else if (key == "rows") {
        layout_.rows = whole(1, 200);
      } else if (key == "label_width_mm") {
        layout_.label_width_mm = length(false);
      } else if (key == "label_height_mm") {
        layout_.label_height_mm = length(false);
      } else if (key == "left_mm") {
        layout_.left_mm = length(true);
      } else if (key == "top_mm") {
        layout_.top_mm = length(true);
      } else if (key == "pitch_x_mm") {
        layout_.pitch_x_mm = length(false);
      } else if (key == "pitch_y_mm") {
        layout_.pitch_y_mm = length(false);
      } else if (key == "symbology") {
        symbology(entry.value);
      } else if (key == "data") {
        layout_.data = entry.value;
      } else if (key == "header_lines") {
        layout_.header_lines = yes_or_no();
      } else if (key == "number_text") {
        layout_.number_text = yes_or_no();
      } else if (key == "copies") {
        layout_.copies = whole(1, 100);
      } else if (key == "dpi") {
        layout_.dpi = whole(100, 1200);
      } else if (key == "module_width_mm") {
        layout_.module_width_mm = length(false);
        module_given = true;
      } else if (key == "labels_per_page") {
        layout_.labels_per_page = whole(1, 10000);
      } else {
        refuse("unknown key \"" + shown(key) + "\"; the keys are " + std::string(kKeys));
      }
    }
    // From here on no single entry is being read, so the checks name their key themselves through
    // refuse_key.
    entry_ = nullptr;
    // Waits for the end of the loop because symbology may come after any other key, or not at all,
    // in which case the layout's default symbology decides.
    if (!module_given) {
      for (const auto& s : kSymbologies)
        if (s.name == layout_.symbology) layout_.module_width_mm = s.module_width_mm;
    }
    // Must come before check_whole, which needs the stock and the paper's sides.
    place_paper(paper, orientation);
    check_whole();
    return std::move(layout_);
  }

 private:
  static std::string shown(const std::string& text) { return zebrant::shown_text(text); }

  // Blames the entry being read, so it belongs inside the loop of read; with `entry_` null the
  // message would name no key.
  [[noreturn]] void refuse(const std::string& why) const {
    throw layout_error(layout_, entry_ ? entry_->key : std::string(), why);
  }
  // A refusal of the value of `key`, found once the whole file is read.
  [[noreturn]] void refuse_key(const std::string& key, const std::string& why) const {
    throw layout_error(layout_, key, why);
  }

  // The number must fill the whole value: from_chars stops at the "m" of "12mm", so `end` falls
  // short and the value is refused. A leading plus sign, an empty value and a number too large for
  // int are refused as well.
  int whole(int least, int most) const {
    int value = 0;
    const std::string& text = entry_->value;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || value < least ||
        value > most) {
      refuse(entry_->key + " must be a whole number from " + std::to_string(least) + " to " +
             std::to_string(most) + ", not \"" + shown(text) + "\"");
    }
    return value;
  }

  // Zero is allowed only for the left and top margins; a label side, pitch or module of zero is
  // refused. The upper limit also keeps pixel counts well inside int: 2000 mm at 1200 dpi is about
  // 94488 pixels.
  double length(bool zero_allowed) const {
    const std::optional<double> value = decimal_value(entry_->value);
    if (!value || *value < 0 || (!zero_allowed && *value == 0) || *value > 2000) {
      refuse(entry_->key + " must be a length in millimetres " +
             (zero_allowed ? "from 0" : "greater than 0") + " up to 2000, not \"" + shown(entry_->value) +
             "\"");
    }
    return *value;
  }

  bool yes_or_no() const {
    if (entry_->value == "yes") return true;
    if (entry_->value == "no") return false;
    refuse(entry_->key + " must be yes or no, not \"" + shown(entry_->value) + "\"");
  }

  // Two refusals, so that a misspelt name is told apart from a known symbology that the barcode
  // library was built without.
  void symbology(const std::string& name) {
    const bool known = std::any_of(std::begin(kSymbologies), std::end(kSymbologies),
                                   [&](const SymbologyDefaults& s) { return s.name == name; });
    if (!known)
      refuse("unknown symbology \"" + shown(name) +
             "\"; the symbologies are code39, code128, qr and datamatrix");
    if (std::find(zebrant::PROVIDED_BARCODES.begin(), zebrant::PROVIDED_BARCODES.end(), name) ==
        zebrant::PROVIDED_BARCODES.end()) {
      refuse("this build of Labrivo cannot draw " + name);
    }
    layout_.symbology = name;
  }

  void paper_of(const std::string& value) {
    if (value == "letter" || value == "a4" || value == "roll") return;
    // "210x297" splits into "210" and "297". Without an x both sides must be left empty
    // explicitly: npos + 1 wraps to 0 and would pass the whole text as the height.
    const std::size_t x = value.find('x');
    const std::optional<double> width =
        x == std::string::npos ? std::nullopt : decimal_value(value.substr(0, x));
    const std::optional<double> height =
        x == std::string::npos ? std::nullopt : decimal_value(value.substr(x + 1));
    if (!width || !height || *width <= 0 || *height <= 0 || *width > 2000 || *height > 2000) {
      refuse("paper must be letter, a4, WIDTHxHEIGHT in millimetres (e.g. 210x297) or roll, not \"" +
             shown(value) + "\"");
    }
  }

  void place_paper(const std::string& paper, const std::string& orientation) {
    double width = kLetterWidthMm, height = kLetterHeightMm;
    // A roll has no sides to place, so an orientation given with it has no effect.
    if (paper == "roll") {
      layout_.stock = Stock::roll;
      return;
    }
    if (paper == "a4") {
      width = kA4WidthMm, height = kA4HeightMm;
    } else if (paper != "letter") {
      const std::size_t x = paper.find('x');
      // Both values can be dereferenced unchecked because paper_of has already refused any text
      // that does not give two lengths.
      width = *decimal_value(paper.substr(0, x)), height = *decimal_value(paper.substr(x + 1));
    }
    const bool landscape = orientation == "landscape";
    // Orientation decides which side is the longer, whatever order they were given in: 297x210
    // with portrait becomes 210 wide and 297 high. With no orientation key the assignment below
    // restores 297 by 210.
    layout_.paper_width_mm = landscape ? std::max(width, height) : std::min(width, height);
    layout_.paper_height_mm = landscape ? std::min(width, height) : std::max(width, height);
    // A paper given as WIDTHxHEIGHT keeps its sides when no orientation turns it.
    if (paper != "letter" && paper != "a4" && !layout_.key_lines.contains("orientation")) {
      layout_.paper_width_mm = width, layout_.paper_height_mm = height;
    }
  }

  // Checks that need several keys at once. The first failure throws, so a file with several
  // mistakes reports them one at a time.
  void check_whole() const {
    const LabelLayout& l = layout_;
    if (l.stock == Stock::roll &&
        std::find(std::begin(zebrant::kZplResolutions), std::end(zebrant::kZplResolutions), l.dpi) ==
            std::end(zebrant::kZplResolutions)) {
      refuse_key("dpi", "a thermal printer prints at 203, 300 or 600 dpi, not " + std::to_string(l.dpi));
    }
    // Printer dots per module: 0.2 mm at 300 dpi gives 2.36 and passes, at 203 dpi 1.6 and is
    // refused. The small allowance keeps a width of exactly two dots, such as 0.254 mm at 200 dpi,
    // from failing by a rounding error.
    const double dots = l.module_width_mm * l.dpi / 25.4;
    if (dots < 2 - 1e-9) {
      // If the file sets no module width, the width is the symbology's default and the dpi is what
      // made it too small.
      refuse_key(l.key_lines.contains("module_width_mm") ? "module_width_mm" : "dpi",
                 "a module of " + decimal_text(l.module_width_mm) + " mm is " +
                     decimal_text(std::round(dots * 100) / 100) + " printer dots at " +
                     std::to_string(l.dpi) + " dpi; a module must be at least two dots to print reliably");
    }
    if (l.stock != Stock::roll) {
      // Far edge of the last column: the margin, one pitch for each column before it, then the
      // label itself. For letter-30 that is 4.8 + 2 * 69.85 + 66.7 = 211.2 mm, inside the paper's
      // 215.9.
      const double right = l.left_mm + (l.columns - 1) * l.pitch_x_mm + l.label_width_mm;
      const double bottom = l.top_mm + (l.rows - 1) * l.pitch_y_mm + l.label_height_mm;
      // The pitch matters only between neighbours, so a single column or row may have any pitch.
      if (l.columns > 1 && l.pitch_x_mm + kToleranceMm < l.label_width_mm) {
        refuse_key("pitch_x_mm", "labels " + decimal_text(l.label_width_mm) +
                                     " mm wide overlap at a pitch of " + decimal_text(l.pitch_x_mm) + " mm");
      }
      if (l.rows > 1 && l.pitch_y_mm + kToleranceMm < l.label_height_mm) {
        refuse_key("pitch_y_mm", "labels " + decimal_text(l.label_height_mm) +
                                     " mm high overlap at a pitch of " + decimal_text(l.pitch_y_mm) + " mm");
      }
      if (right > l.paper_width_mm + kToleranceMm) {
        refuse_key("columns", "the labels reach " + decimal_text(right) +
                                  " mm from the left edge, past the paper's " +
                                  decimal_text(l.paper_width_mm) + " mm");
      }
      if (bottom > l.paper_height_mm + kToleranceMm) {
        refuse_key("rows", "the labels reach " + decimal_text(bottom) +
                               " mm from the top edge, past the paper's " + decimal_text(l.paper_height_mm) +
                               " mm");
      }
    }
    check_page_size();
    // The copies of one label have to go on one page, so they may not outnumber its cells.
    if (l.copies > l.cells_per_page()) {
      refuse_key("copies", std::to_string(l.copies) + " copies of a label do not fit a page of " +
                               std::to_string(l.cells_per_page()) + " labels");
    }
    check_data_template();
  }

  // A page is drawn whole in memory, in grey, and each label in colour: a
  // layout whose page or label is larger than an image may be is refused
  // here, not when a run has begun.
  void check_page_size() const {
    const LabelLayout& l = layout_;
    // Picks the first of `keys` that the file sets, so that the message points at a line the user
    // wrote, and falls back on dpi, the other factor in the size.
    const auto given = [&](std::initializer_list<const char*> keys) {
      for (const char* key : keys)
        if (l.key_lines.contains(key)) return std::string(key);
      return std::string("dpi");
    };
    const auto pixels = [](long long width, long long height) {
      return std::to_string(width) + " x " + std::to_string(height) + " pixels";
    };
    const auto dpi = " at " + std::to_string(l.dpi) + " dpi";
    const auto [label_width, label_height] = label_pixels(l);
    if (!zebrant::image_size_allowed(label_width, label_height, kLabelChannels)) {
      refuse_key(given({"label_width_mm", "label_height_mm"}),
                 "a label of " + decimal_text(l.label_width_mm) + " x " + decimal_text(l.label_height_mm) +
                     " mm is " + pixels(label_width, label_height) + dpi +
                     ", too large to render; make the labels smaller or lower the dpi");
    }
    const auto [width, height] = page_pixels(l);
    if (zebrant::image_size_allowed(width, height, 1)) return;
    if (l.stock == Stock::roll) {
      // On a roll the page's height grows with labels_per_page, so that key is blamed before the
      // label's height.
      refuse_key(given({"labels_per_page", "label_height_mm"}),
                 "a page of " + std::to_string(l.labels_per_page) + " labels " +
                     decimal_text(l.label_height_mm) + " mm high is " + pixels(width, height) + dpi +
                     ", too large to render; put fewer labels on a page or lower the dpi");
    }
    refuse_key(given({"paper"}), "a page of " + decimal_text(l.paper_width_mm) + " x " +
                                     decimal_text(l.paper_height_mm) + " mm is " + pixels(width, height) +
                                     dpi + ", too large to render; choose a smaller paper or lower the dpi");
  }

  // Removes each known field from a copy until only literal text is left: "A{code}-{number}"
  // becomes "A-{number}", then "A-". The search resumes at the same position because erasing moves
  // the following text there. An opening brace without a closing one takes the rest of the text as
  // its field and is refused.
  void check_data_template() const {
    std::string rest = l().data;
    for (std::size_t open = rest.find('{'); open != std::string::npos; open = rest.find('{', open)) {
      const std::size_t close = rest.find('}', open);
      const std::string field =
          rest.substr(open, close == std::string::npos ? std::string::npos : close - open + 1);
      if (field != "{code}" && field != "{number}") {
        refuse_key("data",
                   "unknown field \"" + shown(field) + "\"; a data template knows {code} and {number}");
      }
      rest.erase(open, field.size());
    }
    // Looks in the original template, since the fields are gone from `rest`.
    if (l().data.find("{number}") == std::string::npos) {
      refuse_key("data", "the data must hold {number}, or every label would read the same");
    }
    // Only the literal text can be judged here. The letter code is not known until a run, when
    // check_layout_for_run tries the complete data.
    if (l().symbology == "code39") {
      // Code 39 has no lower-case letters: a URL would read back in capitals.
      constexpr std::string_view kCode39 = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%";
      for (const char c : rest) {
        if (kCode39.find(c) == std::string_view::npos) {
          refuse_key("data", std::string("Code 39 cannot encode \"") + shown(std::string(1, c)) +
                                 "\" (it has capitals, digits and - . space $ / + % only)");
        }
      }
    }
  }

  const LabelLayout& l() const { return layout_; }

  LabelLayout layout_;
  // Points into the vector given to read and is null outside its loop; whole, length and yes_or_no
  // dereference it and may be called only within the loop.
  const IniEntry* entry_ = nullptr;
};

}  // namespace

LayoutError layout_error(const LabelLayout& layout, std::string_view key, std::string_view why) {
  const auto line = layout.key_lines.find(key);
  std::string where = layout.file;
  if (line != layout.key_lines.end()) where += ", line " + std::to_string(line->second);
  if (!key.empty()) where += ", key " + std::string(key);
  return LayoutError(where + ": " + std::string(why) + "; nothing was made.");
}

// Built once, in the order of built_ins, and kept for the life of the program, so the reference
// stays valid.
const std::vector<std::string>& built_in_layout_names() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> all;
    for (const LabelLayout& layout : built_ins()) all.push_back(layout.name);
    return all;
  }();
  return names;
}

std::optional<LabelLayout> built_in_layout(std::string_view name) {
  for (LabelLayout& layout : built_ins())
    if (layout.name == name) return std::move(layout);
  return std::nullopt;
}

// For text already in memory; it gets the same checks as a file, and `file_name` serves only as
// the layout's name and in messages.
LabelLayout parse_layout(std::string_view text, std::string_view file_name) {
  return LayoutReader(file_name).read(parse_ini(text, file_name));
}

// A built-in name wins over a file of the same name in `folder`. An absolute path replaces
// `folder` altogether, as the path operator / does.
LabelLayout choose_layout(const std::string& name_or_file, const fs::path& folder) {
  if (auto layout = built_in_layout(name_or_file)) return *layout;
  const fs::path path = folder / name_or_file;
  const std::optional<std::vector<IniEntry>> entries = read_ini_file(path);
  if (!entries) {
    std::string names;
    for (const std::string& name : built_in_layout_names()) names += (names.empty() ? "" : ", ") + name;
    throw LayoutError("There is no layout " + zebrant::shown_text(name_or_file) +
                      ": no layout file of that name, and the built-in layouts are " + names +
                      "; nothing was made.");
  }
  // The layout is named by the last part of the path only, so messages do not show the folder.
  return LayoutReader(path.filename().string()).read(*entries);
}

// The default applies only when read_ini_file returns nothing. A layout file with a mistake throws
// instead, so a run does not quietly go on with another layout. The last dereference needs
// kDefaultLayoutName to stay among the built_ins.
LabelLayout folder_layout(const fs::path& folder) {
  if (const auto entries = read_ini_file(folder / kLayoutFileName))
    return LayoutReader(kLayoutFileName).read(*entries);
  return *built_in_layout(kDefaultLayoutName);
}

// Fills in the template: "{code}-{number}" with "AB" and "000123" gives "AB-000123". Any brace
// that does not open {code} is taken for the 8 characters of {number}, which holds only for
// templates that passed check_data_template.
std::string label_data(const LabelLayout& layout, const std::string& letter_code, const std::string& number) {
  std::string data = layout.data;
  for (std::size_t at = data.find('{'); at != std::string::npos; at = data.find('{', at)) {
    const std::string& value = data.compare(at, 6, "{code}") == 0 ? letter_code : number;
    data.replace(at, data.compare(at, 6, "{code}") == 0 ? 6 : 8, value);
    // Skips the inserted value, so a brace inside the letter code is not read as a field.
    at += value.size();
  }
  return data;
}

// The one rounding from millimetres to whole pixels, to the nearest: 50.8 mm at 203 dpi is 406.
// Planning, drawing and size checks share it so that their sizes agree.
int pixels_of(double mm, int dpi) { return static_cast<int>(std::lround(zebrant::mm2px(mm, dpi))); }

LabelPixels label_pixels(const LabelLayout& layout) {
  return {pixels_of(layout.label_width_mm, layout.dpi), pixels_of(layout.label_height_mm, layout.dpi)};
}

PagePixels page_pixels(const LabelLayout& layout) {
  const auto [width, height] = label_pixels(layout);
  if (layout.stock == Stock::roll) {
    const long long gap = pixels_of(kRollGapMm, layout.dpi);
    // Each label brings one gap, and the one after the last label is taken off again: three labels
    // of 203 pixels with gaps of 24 make 3 * 227 - 24 = 657. The long long gap makes the whole sum
    // long long.
    return {width, layout.labels_per_page * (height + gap) - gap};
  }
  return {pixels_of(layout.paper_width_mm, layout.dpi), pixels_of(layout.paper_height_mm, layout.dpi)};
}

}  // namespace labrivo
