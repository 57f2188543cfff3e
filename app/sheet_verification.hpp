// Verification of a finished label sheet: before the sheet is saved, every
// label is decoded from its own region of the sheet image in memory and must
// read back as exactly its letter code and number.
#pragma once

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/label_sheet.hpp"
#include "symbology/read_back.hpp"
#include "writer/image.hpp"

namespace labrivo {

// A label on the sheet does not read back as its code; the sheet is not saved.
class LabelReadBackError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The part of the sheet that holds label `index` (0 to 51) and nothing of its
// neighbours: its cell's columns, and the rows from halfway down its cell to
// halfway down the next, since a label reaches below its 150-pixel cell.
zebrant::PixelRect label_region(int index);

// A label placed on the sheet: its cell and what it must read back as; on a
// page of another layout, the label's own pixels and the layout's columns.
struct PlacedLabel {
  int index;
  zebrant::ExpectedReading expected;
  std::optional<zebrant::PixelRect> region = std::nullopt;
  int columns = kSheetColumns;
};

// What the label whose symbol is `symbol` must read as: its letter code and
// number as Code 39 draws them (letters in upper case), nothing else.
zebrant::ExpectedReading label_reading(const zebrant::Barcode& symbol, const std::string& label_code);

// Refuses (RunRefused) a run that is to verify its labels in a build without
// the decoder, before anything is made.
void refuse_verification_without_decoder();

// "104 of 104 labels verified" after a run that verified, or that the labels
// were not read back when verification was off.
std::string verification_summary(long long labels_verified, long long labels_made, bool verified);

class SheetVerification {
 public:
  // Reads each of `labels` back from its region of `sheet` (nothing to do for
  // none, also in a build without the decoder). Throws
  // LabelReadBackError naming the first label that does not read as expected,
  // with what was read instead, and how many failed in all.
  void check(zebrant::Image& sheet, const std::vector<PlacedLabel>& labels);

  // Labels read back correctly by check() so far.
  long long labels_verified = 0;

  // Test seam: runs on the sheet's pixels just before they are read back, to
  // damage a label the way a drawing fault would.
  std::function<void(zebrant::Image& sheet)> damage_for_tests;
};

}  // namespace labrivo
