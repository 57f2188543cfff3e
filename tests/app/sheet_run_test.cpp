// Generation runs: label sheets, numbering across pages, the settings file, and
// the runs that must not happen.
#include "app/sheet_run.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <set>

#include "app/ledger.hpp"
#include "fake_form.hpp"
#include "support/colours.hpp"
#include "support/tools.hpp"
#include "symbology/errors.hpp"
#include "writer/file_output.hpp"
#include "writer/imaging/codecs.hpp"

namespace labrivo {
namespace {

namespace fs = std::filesystem;
using testing::FakeForm;
using zebrant::Image;
using zebrant::Rgba;
using zebrant::testing::file_names_in;
using zebrant::testing::read_file;
using zebrant::testing::run_command;
using zebrant::testing::TempDir;
using zebrant::testing::write_file;

using zebrant::testing::kBlack;
using zebrant::testing::kWhite;

// Same size and same colour at every pixel, whatever the pixel formats.
bool same_pixels(const Image& a, const Image& b) {
  if (a.width() != b.width() || a.height() != b.height()) return false;
  for (int r = 0; r < a.height(); ++r) {
    for (int c = 0; c < a.width(); ++c) {
      if (a.pixel(c, r) != b.pixel(c, r)) return false;
    }
  }
  return true;
}

std::string six_digits(int number) {
  const std::string digits = std::to_string(number);
  return std::string(6 - digits.size(), '0') + digits;
}

// One two-page run from 000001 with the letter code ABC. A page takes real
// work and ctest runs every test in a process of its own, so all checks of
// this run are parts of one test.
class TwoPageRun : public ::testing::Test {
 protected:
  void SetUp() override {
    form_.letters = "ABC";
    form_.pages = "2";
    // Edits made while the run lets window events run must not change its labels.
    form_.on_events = [](FakeForm& form) {
      if (form.events_processed != 1) return;
      form.letters = "XYZ";
      form.number_text = "500000";
      form.pages = "9";
      form.top = "Edited during the run";
    };
    SheetRun run(form_, folder_.path());
    completed_ = run.generate();
    counter_ = run.n;
    verified_ = run.verification.labels_verified;
  }
  std::string file(const std::string& name) const { return folder_.file(name); }

  void saves_two_sheets_and_stores_the_next_free_number() const;
  void sheets_are_2750_by_2125_at_300_dpi() const;
  void every_label_scans_as_letter_code_and_number_in_cell_order() const;
  void pieces_sit_at_their_cell_coordinates() const;
  void progress_shows_the_share_done_before_each_label() const;

  TempDir folder_;
  FakeForm form_;
  bool completed_ = false;
  long long counter_ = 0;
  long long verified_ = 0;
};

TEST_F(TwoPageRun, MakesScannableSheetsAtTheirCoordinatesAndStoresTheNextNumber) {
  saves_two_sheets_and_stores_the_next_free_number();
  sheets_are_2750_by_2125_at_300_dpi();
  every_label_scans_as_letter_code_and_number_in_cell_order();
  pieces_sit_at_their_cell_coordinates();
  progress_shows_the_share_done_before_each_label();
}

const char* const kFirstSheetFile = "ABC000001-000052 barcodes.png";
const char* const kSecondSheetFile = "ABC000053-000104 barcodes.png";

void TwoPageRun::saves_two_sheets_and_stores_the_next_free_number() const {
  SCOPED_TRACE("saves two sheets and stores the next free number");
  EXPECT_TRUE(completed_);
  EXPECT_EQ(counter_, 104);
  EXPECT_EQ(verified_, 104);  // every label read back before its sheet was saved
  // The lock file is gone once the run has ended; the ledger stays.
  EXPECT_EQ(file_names_in(folder_.path()),
            (std::set<std::string>{kFirstSheetFile, kSecondSheetFile, "conf.ini", "labels-issued.csv",
                                   "tmp.png", "top+bottom.png", "testsavepastewords.png"}));
  // One ledger line per sheet, after the header.
  const std::string ledger = read_file(file("labels-issued.csv"));
  const std::regex expected_ledger(
      "time,user,host,letter_code,first,last,file,kind\n"
      "\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\dZ,[^,\n]+,[^,\n]+,ABC,000001,000052,ABC000001-000052 "
      "barcodes.png,issued\n"
      "\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\dZ,[^,\n]+,[^,\n]+,ABC,000053,000104,ABC000053-000104 "
      "barcodes.png,issued\n");
  EXPECT_TRUE(std::regex_match(ledger, expected_ledger)) << ledger;
  EXPECT_EQ(form_.number_text, "000105");
  // The values the run started from, not those edited during it.
  EXPECT_EQ(read_file(file("conf.ini")), "Herbarium Hamburgense\nFlora of Madagascar\nABC\n000105");
  // tmp.png holds the symbol of the run's last label.
  EXPECT_EQ(zebrant::testing::zbar_decode(file("tmp.png")), std::vector<std::string>{"ABC000104"});
}

void TwoPageRun::sheets_are_2750_by_2125_at_300_dpi() const {
  SCOPED_TRACE("sheets are 2750 by 2125 at 300 dpi");
  for (const char* sheet : {kFirstSheetFile, kSecondSheetFile}) {
    const auto info =
        run_command({"identify", "-units", "PixelsPerInch", "-format", "%w %h %x %[channels]", file(sheet)});
    EXPECT_EQ(info.out, "2750 2125 300 srgba") << sheet;
  }
}

void TwoPageRun::every_label_scans_as_letter_code_and_number_in_cell_order() const {
  SCOPED_TRACE("every label scans as letter code and number in cell order");
  for (const auto& [sheet, first_number] : {std::pair{kFirstSheetFile, 1}, std::pair{kSecondSheetFile, 53}}) {
    SCOPED_TRACE(sheet);
    TempDir tiles_folder;
    // A label reaches below its 150-pixel cell (rows 90 to 204), so each tile
    // starts 75 rows into its cell: it then holds its own label and nothing of
    // its neighbours. The page's right margin makes a fifth column of tiles.
    const auto tiles =
        zebrant::testing::image_tiles(file(sheet), 0, 75, 650, 150, tiles_folder.path().string());
    ASSERT_EQ(tiles.size(), 5u * 14u);
    std::vector<std::string> label_tiles;
    for (int i = 0; i < 13; ++i) {
      for (int j = 0; j < 4; ++j) label_tiles.push_back(tiles[5 * i + j]);
    }
    const auto found = zebrant::testing::zbar_decode_each(label_tiles);
    for (int k = 0; k < 52; ++k) {
      EXPECT_EQ(found[k], std::vector<std::string>{"ABC" + six_digits(first_number + k)})
          << "row " << k / 4 << ", column " << k % 4;
    }
  }
}

void TwoPageRun::pieces_sit_at_their_cell_coordinates() const {
  SCOPED_TRACE("pieces sit at their cell coordinates");
  const Image sheet = zebrant::read_png(file(kFirstSheetFile));
  const Image placed_caption = [this] {
    const Image strip = zebrant::read_png(file("testsavepastewords.png"));
    return strip.crop(1, 1, strip.width() - 1, 47);
  }();
  const int strip_width = placed_caption.width() + 1;
  // "ABC" and six digits: 9 characters, 175 modules, 473 pixels.
  const int x = 473;
  const int shift = (x - strip_width) / 2;
  for (int i = 0; i < 13; ++i) {
    for (int j = 0; j < 4; ++j) {
      SCOPED_TRACE("row " + std::to_string(i) + ", column " + std::to_string(j));
      const int left = 650 * j, top = 150 * i;
      for (int c = left; c < left + 650; ++c) {
        // Above the label and between the bars and the printed code, nothing.
        ASSERT_EQ(sheet.pixel(c, top + 89), kWhite) << c;
        ASSERT_EQ(sheet.pixel(c, top + 183), kWhite) << c;
        ASSERT_EQ(sheet.pixel(c, top + 184), kWhite) << c;
      }
      // The start character's first bars: symbol columns 30-31 and 39-40, from
      // symbol row 11 (cell row 140) down to the end of the bars piece (182).
      for (const int row : {top + 140, top + 182}) {
        EXPECT_EQ(sheet.pixel(left + 88, row), kWhite);
        EXPECT_EQ(sheet.pixel(left + 89, row), kBlack);
        EXPECT_EQ(sheet.pixel(left + 90, row), kBlack);
        EXPECT_EQ(sheet.pixel(left + 91, row), kWhite);
        EXPECT_EQ(sheet.pixel(left + 97, row), kWhite);
        EXPECT_EQ(sheet.pixel(left + 98, row), kBlack);
      }
      EXPECT_EQ(sheet.pixel(left + 89, top + 139), kWhite);
      // The caption, centred on the bars piece, from row 90 to 136.
      EXPECT_TRUE(
          same_pixels(sheet.crop(left + 60 + shift, top + 90, left + 60 + shift + strip_width - 2, top + 136),
                      placed_caption));
      // The printed code lies within rows 185 to 204.
      bool code_ink = false;
      for (int c = left + 50; c < left + 50 + x - 1; ++c) code_ink |= sheet.pixel(c, top + 195) != kWhite;
      EXPECT_TRUE(code_ink);
    }
  }
  // The last label of the run is the symbol still in tmp.png.
  const Image last_sheet = zebrant::read_png(file(kSecondSheetFile));
  const Image symbol = zebrant::read_png(file("tmp.png"));
  ASSERT_EQ(symbol.width(), x);
  ASSERT_EQ(symbol.height(), 280);
  const Image code_piece = last_sheet.crop(1950 + 50, 1800 + 185, 1950 + 50 + x - 2, 1800 + 204);
  EXPECT_TRUE(same_pixels(code_piece, symbol.crop(1, 245, x - 1, 264)));
  const Image uncovered_bars = last_sheet.crop(1950 + 60, 1800 + 137, 1950 + 60 + x - 2, 1800 + 182);
  EXPECT_TRUE(same_pixels(uncovered_bars, symbol.crop(1, 8, x - 1, 53)));
}

void TwoPageRun::progress_shows_the_share_done_before_each_label() const {
  SCOPED_TRACE("progress shows the share done before each label");
  // Per page: int(q / 52 x 100) before label q, then 100 at the end of the page.
  const std::vector<int> page_start = {0, 1, 3, 5, 7, 9, 11, 13, 15, 17, 19, 21, 23, 25, 26};
  ASSERT_EQ(form_.page_progress.size(), 106u);
  for (int page = 0; page < 2; ++page) {
    const auto first = form_.page_progress.begin() + 53 * page;
    EXPECT_EQ(std::vector<int>(first, first + 15), page_start);
    EXPECT_EQ(first[51], 98);
    EXPECT_EQ(first[52], 100);
  }
  // The run: 0 at the start, int(k / 104 x 100) before label k, 100 once the settings are stored.
  ASSERT_EQ(form_.run_progress.size(), 106u);
  EXPECT_EQ(form_.run_progress[0], 0);
  EXPECT_EQ(form_.run_progress[1], 0);
  EXPECT_EQ(form_.run_progress[2], 0);
  EXPECT_EQ(form_.run_progress[3], 1);
  EXPECT_EQ(form_.run_progress[1 + 52], 50);
  EXPECT_EQ(form_.run_progress[1 + 103], 99);
  EXPECT_EQ(form_.run_progress[105], 100);
  EXPECT_EQ(form_.events_processed, 106);
}

// Runs that end early, or must not start.
class RunOutcome : public ::testing::Test {
 protected:
  RunOutcome() { write_file(folder.file("conf.ini"), kOldSettings); }

  // Everything in the folder except the settings file, which must stay as it was.
  std::set<std::string> files_made() const {
    std::set<std::string> names = file_names_in(folder.path());
    names.erase("conf.ini");
    return names;
  }

  static constexpr const char* kOldSettings = "A\nB\nABC\n000007";
  TempDir folder;
  FakeForm form;
  SheetRun run{form, folder.path()};
};

TEST_F(RunOutcome, ZeroPagesStoreTheStartNumberInSixDigits) {
  form.number_text = "12";
  form.pages = "0";
  EXPECT_TRUE(run.generate());
  EXPECT_EQ(form.number_text, "000012");
  EXPECT_EQ(read_file(folder.file("conf.ini")), "Herbarium Hamburgense\nFlora of Madagascar\nHBG\n000012");
  EXPECT_EQ(files_made(), std::set<std::string>{});
  EXPECT_EQ(form.run_progress, (std::vector<int>{0, 100}));
}

TEST_F(RunOutcome, RunsThatWouldRepeatNumbersOrEscapeTheFolderAreRefused) {
  struct Case {
    const char* letters;
    const char* number;
    const char* pages;
    const char* message_part;
  };
  const Case cases[] = {
      {"ABC", "999950", "1", "Only 50 label numbers are left (999950 to 999999)"},
      {"ABC", "999000", "20", "Only 1000 label numbers are left (999000 to 999999), too few for 20 pages"},
      {"ABC", "999999", "1", "Only 1 label number is left"},
      {"../ABC", "000001", "1", "path separator"},
      {"/tmp/ABC", "000001", "1", "path separator"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.letters + std::string(" ") + c.number);
    form.letters = c.letters;
    form.number_text = c.number;
    form.pages = c.pages;
    try {
      run.generate();
      ADD_FAILURE() << "the run was not refused";
    } catch (const RunRefused& refused) {
      EXPECT_NE(std::string(refused.what()).find(c.message_part), std::string::npos) << refused.what();
    }
    EXPECT_EQ(form.number_text, c.number);
    EXPECT_EQ(form.page_progress, std::vector<int>{});
  }
  EXPECT_EQ(files_made(), std::set<std::string>{});
  EXPECT_EQ(read_file(folder.file("conf.ini")), kOldSettings);
}

TEST_F(RunOutcome, BadInputEndsTheRunWithTheUnderlyingMessage) {
  form.pages = "two";
  EXPECT_THROW(run.generate(), std::invalid_argument);
  form.pages = "1";
  form.number_text = "00001x";
  EXPECT_THROW(run.generate(), std::invalid_argument);
  EXPECT_EQ(files_made(), std::set<std::string>{});

  // A letter code Code 39 cannot encode fails at the first label: no sheet.
  form.number_text = "000001";
  form.letters = "ÄB";
  EXPECT_THROW(run.generate(), zebrant::IllegalCharacterError);
  for (const std::string& name : files_made()) EXPECT_EQ(name.find("barcodes"), std::string::npos) << name;
  EXPECT_EQ(form.number_text, "000001");
  EXPECT_EQ(read_file(folder.file("conf.ini")), kOldSettings);
}

TEST_F(RunOutcome, AFileErrorEndsTheRunAndKeepsTheSettings) {
  fs::create_directories(folder.path() / "tmp.png" / "in the way");
  EXPECT_ANY_THROW(run.generate());
  EXPECT_EQ(form.number_text, "000001");
  EXPECT_EQ(read_file(folder.file("conf.ini")), kOldSettings);
}

// The labels of a page are issued once its ledger line is written, before its
// sheet is saved: however the run ends, the next one must start after them.
TEST_F(RunOutcome, ARunEndingAfterRecordedPagesStoresTheNumberAfterThem) {
  static constexpr const char* kAfterPageTwo = "Herbarium Hamburgense\nFlora of Madagascar\nHBG\n000105";
  form.pages = "3";
  // Something takes the second sheet's name once that page is under way (one
  // there from the start refuses the run before anything is made).
  const auto in_the_way_once_saved = [&](const std::string& saved, const std::string& next) {
    return [=, this](FakeForm&) {
      if (fs::exists(folder.path() / saved)) fs::create_directories(folder.path() / next / "in the way");
    };
  };
  form.on_events = in_the_way_once_saved("HBG000001-000052 barcodes.png", "HBG000053-000104 barcodes.png");
  try {
    run.generate();
    ADD_FAILURE() << "saving the second sheet did not fail";
  } catch (const zebrant::FileWriteError& error) {
    EXPECT_NE(std::string(error.what()).find("HBG000053-000104 barcodes.png"), std::string::npos)
        << error.what();
  }
  EXPECT_TRUE(fs::exists(folder.path() / "HBG000001-000052 barcodes.png"));
  // The second sheet's numbers stay recorded although it was not saved: they
  // can be reprinted and are never made again.
  const std::vector<LedgerEntry> ledger = read_ledger(folder.path());
  ASSERT_EQ(ledger.size(), 2u);
  EXPECT_EQ(ledger[1].first + "-" + ledger[1].last, "000053-000104");
  EXPECT_EQ(form.number_text, "000105");
  EXPECT_EQ(read_file(folder.file("conf.ini")), kAfterPageTwo);

  // When the number cannot be stored either, the error says both.
  fs::remove_all(folder.path() / "HBG000053-000104 barcodes.png");
  form.number_text = "000105";
  form.on_events = in_the_way_once_saved("HBG000105-000156 barcodes.png", "HBG000157-000208 barcodes.png");
  fs::remove(folder.path() / "conf.ini");
  fs::create_directories(folder.path() / "conf.ini" / "in the way");
  try {
    run.generate();
    ADD_FAILURE() << "the run did not fail";
  } catch (const std::exception& error) {
    const std::string message = error.what();
    EXPECT_NE(message.find("HBG000157-000208 barcodes.png"), std::string::npos) << message;
    EXPECT_NE(
        message.find("The next free number 000209 (after the labels recorded in labels-issued.csv) could "
                     "not be stored either"),
        std::string::npos)
        << message;
  }
  EXPECT_EQ(form.number_text, "000105");
}

TEST_F(RunOutcome, StoppingKeepsSavedPagesDropsThePageBeingMadeAndStoresTheNumberAfterThem) {
  form.letters = "";
  form.pages = "3";
  // Stopped at the first label of the first page: nothing saved, nothing stored.
  form.on_events = [](FakeForm& f) { f.stop = f.events_processed == 1; };
  EXPECT_FALSE(run.generate());
  EXPECT_EQ(form.number_text, "000001");
  EXPECT_EQ(read_file(folder.file("conf.ini")), kOldSettings);

  // Stopped at the first label of the second page.
  form.events_processed = 0;
  form.stop = false;
  form.on_events = [](FakeForm& f) { f.stop = f.events_processed == 54; };
  EXPECT_FALSE(run.generate());
  EXPECT_TRUE(fs::exists(folder.path() / "000001-000052 barcodes.png"));
  for (const std::string& name : files_made()) EXPECT_EQ(name.find("000053"), std::string::npos) << name;
  EXPECT_EQ(form.number_text, "000053");
  EXPECT_EQ(read_file(folder.file("conf.ini")), "Herbarium Hamburgense\nFlora of Madagascar\n\n000053");
  // An empty letter code gives symbols of the six digits alone: 360 pixels.
  EXPECT_EQ(zebrant::read_png(folder.file("tmp.png")).width(), 360);
}

TEST_F(RunOutcome, ASecondRunDuringARunIsRefused) {
  form.pages = "1";
  bool refused = false;
  form.on_events = [&](FakeForm& f) {
    if (f.events_processed != 1) return;
    try {
      run.generate();
    } catch (const RunRefused&) {
      refused = true;
    }
    f.stop = true;
  };
  EXPECT_FALSE(run.generate());
  EXPECT_TRUE(refused);
}

}  // namespace
}  // namespace labrivo
