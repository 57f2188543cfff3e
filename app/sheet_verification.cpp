/*
 * Reads the labels of a finished sheet back from its image in memory. SheetVerification::check
 * takes the region stored with a label, or the one label_region works out from its index, compares
 * the reading with the expected one, and throws after the whole page has been gone through. The
 * passes it adds up in labels_verified are what verification_summary is meant to report.
 */
#include "app/sheet_verification.hpp"

#include "app/count_of.hpp"
#include "app/label_sheet.hpp"
#include "app/run_refused.hpp"
#include "core/text_case.hpp"
#include "writer/image_decoder.hpp"

namespace labrivo {

zebrant::PixelRect label_region(int index) {
  const int left = kCellWidth * (index % kSheetColumns);
  const int top = kCellHeight * (index / kSheetColumns) + kCellHeight / 2;
  // Both corners belong to the region, hence the - 1: with cells 150 pixels high, label 0 gets
  // rows 75 to 224 and the label below it starts at row 225.
  return {left, top, left + kCellWidth - 1, top + kCellHeight - 1};
}

zebrant::ExpectedReading label_reading(const zebrant::Barcode& symbol, const std::string& label_code) {
  return {zebrant::expected_reading(symbol).format, zebrant::ascii_upper(label_code)};
}

void refuse_verification_without_decoder() {
  if (!zebrant::decoder_available()) {
    throw RunRefused(
        "This build of Labrivo has no decoder, so it cannot read the labels back; "
        "turn verification off to make pages unverified.");
  }
}

std::string verification_summary(long long labels_verified, long long labels_made, bool verified) {
  if (!verified) return "labels not read back (verification is off)";
  return std::to_string(labels_verified) + " of " + count_of(labels_made, "label", "labels") + " verified";
}

void SheetVerification::check(zebrant::Image& sheet, const std::vector<PlacedLabel>& labels) {
  if (damage_for_tests) damage_for_tests(sheet);
  std::string first_fault;
  int faults = 0;
  for (const PlacedLabel& label : labels) {
    // A cell holds its one label; the first reading of it settles the question.
    const auto fault = zebrant::read_back_fault(sheet, label.expected,
                                                label.region.value_or(label_region(label.index)), true);
    if (!fault) {
      ++labels_verified;
      continue;
    }
    // The loop goes on after a fault so that the closing count covers the page, but the text names
    // the first one. With 4 columns, index 5 becomes row 2, column 2.
    if (++faults == 1) {
      first_fault = "Label " + zebrant::printable(label.expected.text) + " (row " +
                    std::to_string(label.index / label.columns + 1) + ", column " +
                    std::to_string(label.index % label.columns + 1) + ") does not read back: " + *fault + ".";
    }
  }
  if (faults == 0) return;
  throw LabelReadBackError(first_fault + " " + count_of(faults, "label", "labels") + " of " +
                           std::to_string(labels.size()) + " on the page failed; the page was not saved.");
}

}  // namespace labrivo
