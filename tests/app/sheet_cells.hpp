// Reading labels back from saved sheets with zbar: the whole sheet, or one
// cell on its own.
#pragma once

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "support/tools.hpp"
#include "writer/image.hpp"
#include "writer/imaging/codecs.hpp"

namespace labrivo::testing {

// The labels zbar finds on each sheet file, all in one list, sorted.
inline std::vector<std::string> labels_on(const std::vector<std::string>& sheets) {
  std::vector<std::string> labels;
  for (const auto& found : zebrant::testing::zbar_decode_each(sheets))
    labels.insert(labels.end(), found.begin(), found.end());
  std::sort(labels.begin(), labels.end());
  return labels;
}

// The names of the sheet files ("... barcodes.png") in `folder`, sorted.
inline std::vector<std::string> sheet_names_in(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const std::string& name : zebrant::testing::file_names_in(folder))
    if (name.ends_with(" barcodes.png")) names.push_back(name);
  return names;
}

// The same files' full paths, in the same order.
inline std::vector<std::string> sheet_paths_in(const std::filesystem::path& folder) {
  std::vector<std::string> paths;
  for (const std::string& name : sheet_names_in(folder)) paths.push_back((folder / name).string());
  return paths;
}

// The "XYZ000001" texts of the numbers first to last.
inline std::vector<std::string> label_texts(const std::string& code, int first, int last) {
  std::vector<std::string> texts;
  for (int number = first; number <= last; ++number) {
    const std::string digits = std::to_string(number);
    texts.push_back(code + std::string(6 - digits.size(), '0') + digits);
  }
  return texts;
}

// The rows of a cell that its label covers (90 to 204 below the cell's top),
// over the cell's whole width.
inline zebrant::Image label_area(const zebrant::Image& sheet, int cell) {
  const int left = 650 * (cell % 4), top = 150 * (cell / 4);
  return sheet.crop(left, top + 90, left + 649, top + 204);
}

inline bool is_blank(const zebrant::Image& area) {
  for (int row = 0; row < area.height(); ++row) {
    for (int column = 0; column < area.width(); ++column) {
      if (area.pixel(column, row) != zebrant::Rgba{255, 255, 255, 255}) return false;
    }
  }
  return true;
}

// What zbar reads in one cell's label area alone.
inline std::vector<std::string> labels_in_cell(const zebrant::Image& sheet, int cell,
                                               const std::string& folder) {
  const std::string file = folder + "/cell" + std::to_string(cell) + ".png";
  zebrant::save_image(label_area(sheet, cell), file, "PNG");
  return zebrant::testing::zbar_decode(file);
}

}  // namespace labrivo::testing
