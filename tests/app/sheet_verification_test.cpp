// Every label is read back from its own region of the sheet image before the
// sheet is saved. A fault in one label's pixels ends the run with nothing of
// that page saved and the numbers where the saved sheets leave them.
#include "app/sheet_verification.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "app/label_sheet.hpp"
#include "app/sheet_run.hpp"
#include "fake_form.hpp"
#include "sheet_cells.hpp"
#include "support/expect_error.hpp"
#include "support/tools.hpp"
#include "writer/image_decoder.hpp"

namespace labrivo {
namespace {

namespace fs = std::filesystem;
using testing::FakeForm;
using testing::sheet_names_in;
using zebrant::Image;
using zebrant::PixelRect;
using zebrant::testing::read_file;
using zebrant::testing::TempDir;
using zebrant::testing::write_file;

// The label's region reaches from halfway down its cell to halfway down the
// next: its caption (cell rows 90-136), bars (130-182) and printed code
// (185-204) and nothing of the labels above and below (rows 90 and on of
// the cells around it).
TEST(LabelRegion, HoldsTheLabelAndNothingOfItsNeighbours) {
  EXPECT_EQ(label_region(0), (PixelRect{0, 75, 649, 224}));
  EXPECT_EQ(label_region(5), (PixelRect{650, 225, 1299, 374}));
  EXPECT_EQ(label_region(51), (PixelRect{1950, 1875, 2599, 2024}));
}

TEST(VerificationSummary, CountsTheLabelsReadBack) {
  EXPECT_EQ(verification_summary(104, 104, true), "104 of 104 labels verified");
  EXPECT_EQ(verification_summary(0, 1, true), "0 of 1 label verified");
  EXPECT_EQ(verification_summary(0, 52, false), "labels not read back (verification is off)");
}

class VerifiedRun : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!zebrant::decoder_available()) GTEST_SKIP() << "this build has no decoder";
    write_file(folder.file("conf.ini"), kOldSettings);
  }
  static constexpr const char* kOldSettings = "A\nB\nHBG\n000001";
  TempDir folder;
  FakeForm form;
  SheetRun run{form, folder.path()};
};

// Every letter and digit of Code 39 that a letter code and a number can hold
// reads back, in every cell.
TEST_F(VerifiedRun, EveryLetterAndDigitReadsBackInEveryCell) {
  struct Case {
    const char* letters;
    const char* number;
  };
  for (const Case& c : {Case{"ABCDEF", "000001"}, Case{"GHIJKL", "123456"}, Case{"MNOPQR", "567890"},
                        Case{"STUVWX", "999900"}, Case{"YZ", "000000"}}) {
    SCOPED_TRACE(c.letters);
    form.letters = c.letters;
    form.number_text = c.number;
    run.verification.labels_verified = 0;
    EXPECT_TRUE(run.generate());
    EXPECT_EQ(run.verification.labels_verified, 52);
  }
}

// Letter codes from the settings file may be lower case; Code 39 draws them,
// and they read back, in upper case.
TEST_F(VerifiedRun, ALowerCaseLetterCodeReadsBackInUpperCase) {
  form.letters = "hbg";
  EXPECT_TRUE(run.generate());
  EXPECT_EQ(run.verification.labels_verified, 52);
  EXPECT_EQ(sheet_names_in(folder.path()), std::vector<std::string>{"hbg000001-000052 barcodes.png"});
}

// Wipes a band two characters wide out of the middle of the bars of label
// `index` (a nine-character label's bars lie in cell columns 136 to 456).
void wipe_bars_of(Image& sheet, int index) {
  const PixelRect region = label_region(index);
  const int left = region.left + 260;
  sheet.fill_pixels({left, region.top, left + 80, region.bottom}, {255, 255, 255, 255});
}

TEST_F(VerifiedRun, ADamagedLabelFailsTheRunAndItsPageIsNotSaved) {
  form.pages = "3";
  int sheets_checked = 0;
  // The second page's label in row 5, column 2 (index 17): number 52 + 17 + 1.
  run.verification.damage_for_tests = [&](Image& sheet) {
    if (++sheets_checked == 2) wipe_bars_of(sheet, 17);
  };
  zebrant::testing::expect_error<LabelReadBackError>(
      [&] { run.generate(); },
      "Label HBG000070 (row 5, column 2) does not read back: nothing was read. 1 label of 52 on the "
      "page failed; the page was not saved.");
  EXPECT_EQ(sheet_names_in(folder.path()), std::vector<std::string>{"HBG000001-000052 barcodes.png"});
  // The first sheet's numbers are issued; the next run starts after them.
  EXPECT_EQ(form.number_text, "000053");
  EXPECT_EQ(read_file(folder.file("conf.ini")), "Herbarium Hamburgense\nFlora of Madagascar\nHBG\n000053");
  EXPECT_EQ(run.verification.labels_verified, 52 + 51);
}

TEST_F(VerifiedRun, ALabelShowingAnotherNumberIsNamedWithWhatWasRead) {
  // The label in the first row's second cell gets its left neighbour's
  // pixels, and the last label loses part of its bars: both fail, the first
  // is named.
  run.verification.damage_for_tests = [](Image& sheet) {
    const PixelRect from = label_region(0), to = label_region(1);
    sheet.paste(sheet.crop(from.left, from.top, from.right, from.bottom), to.left, to.top);
    wipe_bars_of(sheet, 51);
  };
  zebrant::testing::expect_error<LabelReadBackError>(
      [&] { run.generate(); },
      "Label HBG000002 (row 1, column 2) does not read back: \"HBG000001\" was read instead of "
      "\"HBG000002\". 2 labels of 52 on the page failed; the page was not saved.");
  EXPECT_EQ(sheet_names_in(folder.path()), std::vector<std::string>{});
  EXPECT_EQ(form.number_text, "000001");
  EXPECT_EQ(read_file(folder.file("conf.ini")), kOldSettings);
}

// Without verification the same fault reaches the saved sheet, where zbar, a
// reader of its own, cannot read that label either: the check reads the very
// pixels that are saved.
TEST_F(VerifiedRun, WithoutVerificationTheDamagedSheetIsSaved) {
  form.verify = false;
  run.verification.damage_for_tests = [](Image& sheet) { wipe_bars_of(sheet, 17); };
  EXPECT_TRUE(run.generate());
  EXPECT_EQ(run.verification.labels_verified, 0);
  ASSERT_EQ(sheet_names_in(folder.path()), std::vector<std::string>{"HBG000001-000052 barcodes.png"});
  const auto found = zebrant::testing::zbar_decode(folder.file("HBG000001-000052 barcodes.png"));
  EXPECT_EQ(found.size(), 51u);
  EXPECT_EQ(std::find(found.begin(), found.end(), "HBG000018"), found.end());
}

}  // namespace
}  // namespace labrivo
