/*
 * Turns the entries of the print settings file into a paper choice and a printer correction, and
 * works out where a centred drawing lands on that paper. Text in memory and a file in a folder
 * both go through calibration_of, so the same keys and ranges hold for both. Scales stay in
 * percent until centred_placement makes factors of them.
 */
#include "app/print_calibration.hpp"

#include <optional>
#include <vector>

#include "app/ini_file.hpp"
#include "core/shown_text.hpp"

namespace labrivo {

namespace {

[[noreturn]] void refuse(const IniEntry& entry, const std::string& why) {
  throw ini_error(kCalibrationFileName, entry.line, why);
}

double number_in_range(const IniEntry& entry, double least, double most) {
  const std::optional<double> number = decimal_value(entry.value);
  // Written as a negated "within range" so that a value that is not a number, which fails every
  // comparison, is refused too. Both bounds are accepted.
  if (!number || !(*number >= least && *number <= most)) {
    refuse(entry, entry.key + " must be a number from " + decimal_text(least) + " to " + decimal_text(most) +
                      ", not \"" + zebrant::shown_text(entry.value) + "\"");
  }
  return *number;
}

PrintCalibration calibration_of(const std::vector<IniEntry>& entries) {
  // Starts from the defaults, so a key that is not in the entries keeps its default; if a key
  // comes twice, the later entry overwrites the earlier.
  PrintCalibration calibration;
  for (const IniEntry& entry : entries) {
    if (!entry.section.empty())
      refuse(entry, "this file has no sections, not [" + zebrant::shown_text(entry.section) + "]");
    if (entry.key == "paper") {
      if (entry.value == "letter")
        calibration.paper = Paper::letter;
      else if (entry.value == "a4")
        calibration.paper = Paper::a4;
      else
        refuse(entry, "paper must be letter or a4, not \"" + zebrant::shown_text(entry.value) + "\"");
    } else if (entry.key == "offset_x_mm") {
      calibration.offset_x_mm = number_in_range(entry, -kMostOffsetMm, kMostOffsetMm);
    } else if (entry.key == "offset_y_mm") {
      calibration.offset_y_mm = number_in_range(entry, -kMostOffsetMm, kMostOffsetMm);
    } else if (entry.key == "scale_x_percent") {
      calibration.scale_x_percent = number_in_range(entry, kLeastScalePercent, kMostScalePercent);
    } else if (entry.key == "scale_y_percent") {
      calibration.scale_y_percent = number_in_range(entry, kLeastScalePercent, kMostScalePercent);
    } else {
      refuse(entry,
             "unknown key \"" + zebrant::shown_text(entry.key) +
                 "\"; the keys are paper, offset_x_mm, offset_y_mm, scale_x_percent and scale_y_percent");
    }
  }
  return calibration;
}

}  // namespace

PrintCalibration parse_calibration(std::string_view text) {
  return calibration_of(parse_ini(text, kCalibrationFileName));
}

PrintCalibration read_calibration(const std::filesystem::path& folder) {
  const auto entries = read_ini_file(folder / kCalibrationFileName);
  return entries ? calibration_of(*entries) : PrintCalibration{};
}

PaperSize landscape_size(Paper paper) {
  // US Letter is 11 by 8.5 inches, at 25.4 mm to the inch. Any value other than a4 gives this
  // size.
  return paper == Paper::a4 ? PaperSize{297.0, 210.0} : PaperSize{279.4, 215.9};
}

const char* paper_name(Paper paper) { return paper == Paper::a4 ? "A4" : "US Letter"; }

Placement centred_placement(const PrintCalibration& calibration, double width, double height) {
  const PaperSize paper = landscape_size(calibration.paper);
  // A drawing of 259.4 by 195.9 mm on US Letter gets its corner at (10, 10). With offset_x_mm 1
  // and scale_x_percent 102 the factor is 1.02, and the left edge prints at 1 + 10 * 1.02 = 11.2
  // mm. A drawing larger than the paper gets a negative corner.
  return {(paper.width - width) / 2, (paper.height - height) / 2,       calibration.offset_x_mm,
          calibration.offset_y_mm,   calibration.scale_x_percent / 100, calibration.scale_y_percent / 100};
}

}  // namespace labrivo
