#include "app/print_calibration.hpp"

#include <cerrno>
#include <charconv>
#include <cstring>
#include <fstream>
#include <optional>
#include <sstream>
#include <system_error>

namespace labrivo {

namespace {

std::string_view trimmed(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

[[noreturn]] void refuse(int line, const std::string& why) {
  throw CalibrationError(std::string(kCalibrationFileName) + ", line " + std::to_string(line) + ": " + why);
}

// A decimal number without locale, e.g. "-1.5"; nothing for anything else.
std::optional<double> decimal(std::string_view text) {
  double value = 0;
  if (text.starts_with('+')) text.remove_prefix(1);
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::string number_text(double value) {
  std::ostringstream out;
  out.imbue(std::locale::classic());
  out << value;
  return out.str();
}

double number_in_range(int line, std::string_view key, std::string_view value, double least, double most) {
  const std::optional<double> number = decimal(value);
  if (!number || !(*number >= least && *number <= most)) {
    refuse(line, std::string(key) + " must be a number from " + number_text(least) + " to " +
                     number_text(most) + ", not \"" + std::string(value) + "\"");
  }
  return *number;
}

}  // namespace

PrintCalibration parse_calibration(std::string_view text) {
  PrintCalibration calibration;
  std::string seen;  // keys given so far, each followed by a blank
  int line_number = 0;
  while (!text.empty() || line_number == 0) {
    ++line_number;
    const std::size_t end = text.find('\n');
    const std::string_view line = trimmed(text.substr(0, end));
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    if (line.empty() || line.starts_with('#')) continue;
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos)
      refuse(line_number, "expected key=value, not \"" + std::string(line) + "\"");
    const std::string key(trimmed(line.substr(0, equals)));
    const std::string_view value = trimmed(line.substr(equals + 1));
    if (seen.find(" " + key + " ") != std::string::npos) refuse(line_number, key + " is given twice");
    seen += " " + key + " ";
    if (key == "paper") {
      if (value == "letter")
        calibration.paper = Paper::letter;
      else if (value == "a4")
        calibration.paper = Paper::a4;
      else
        refuse(line_number, "paper must be letter or a4, not \"" + std::string(value) + "\"");
    } else if (key == "offset_x_mm") {
      calibration.offset_x_mm = number_in_range(line_number, key, value, -kMostOffsetMm, kMostOffsetMm);
    } else if (key == "offset_y_mm") {
      calibration.offset_y_mm = number_in_range(line_number, key, value, -kMostOffsetMm, kMostOffsetMm);
    } else if (key == "scale_x_percent") {
      calibration.scale_x_percent =
          number_in_range(line_number, key, value, kLeastScalePercent, kMostScalePercent);
    } else if (key == "scale_y_percent") {
      calibration.scale_y_percent =
          number_in_range(line_number, key, value, kLeastScalePercent, kMostScalePercent);
    } else {
      refuse(line_number,
             "unknown key \"" + key +
                 "\"; the keys are paper, offset_x_mm, offset_y_mm, scale_x_percent and scale_y_percent");
    }
  }
  return calibration;
}

PrintCalibration read_calibration(const std::filesystem::path& folder) {
  const std::filesystem::path path = folder / kCalibrationFileName;
  std::error_code error;
  if (!std::filesystem::exists(path, error) && !error) return {};
  if (!error && !std::filesystem::is_regular_file(path, error)) {
    throw CalibrationError(std::string("Cannot read ") + kCalibrationFileName + ": it is not a file");
  }
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  if (!file || error) {
    throw CalibrationError(std::string("Cannot read ") + kCalibrationFileName + ": " +
                           (error ? error.message() : std::strerror(errno)));
  }
  return parse_calibration(text.str());
}

PaperSize landscape_size(Paper paper) {
  return paper == Paper::a4 ? PaperSize{297.0, 210.0} : PaperSize{279.4, 215.9};
}

const char* paper_name(Paper paper) { return paper == Paper::a4 ? "A4" : "US Letter"; }

Placement centred_placement(const PrintCalibration& calibration, double width, double height) {
  const PaperSize paper = landscape_size(calibration.paper);
  return {(paper.width - width) / 2, (paper.height - height) / 2,       calibration.offset_x_mm,
          calibration.offset_y_mm,   calibration.scale_x_percent / 100, calibration.scale_y_percent / 100};
}

}  // namespace labrivo
