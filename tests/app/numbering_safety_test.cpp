// Runs in a folder that other runs use: the lock, the ledger, the question
// when the start number is already issued, reprints and partly used sheets.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "app/issued_numbers.hpp"
#include "app/ledger.hpp"
#include "app/run_lock.hpp"
#include "app/sheet_run.hpp"
#include "fake_form.hpp"
#include "sheet_cells.hpp"
#include "support/tools.hpp"

namespace labrivo {
namespace {

namespace fs = std::filesystem;
using testing::FakeForm;
using testing::label_texts;
using testing::labels_on;
using zebrant::testing::file_names_in;
using zebrant::testing::read_file;
using zebrant::testing::TempDir;
using zebrant::testing::write_file;

// The ledger's records as "first-last kind file".
std::vector<std::string> ledger_records(const fs::path& folder) {
  std::vector<std::string> records;
  for (const LedgerEntry& entry : read_ledger(folder)) {
    // Each entry starts with the letter code, as in "XYZ 000001-000052 issued XYZ000001-000052
    // barcodes.png". The numbers stay text, which keeps their leading zeros in the comparison. Any
    // kind other than issued is written as reprint.
    records.push_back(entry.letter_code + " " + entry.first + "-" + entry.last + " " +
                      (entry.kind == LedgerKind::issued ? "issued" : "reprint") + " " + entry.file);
  }
  return records;
}

// GoogleTest builds a new fixture for every test, so each one starts in its own temporary folder
// with a form whose letters are XYZ. A test may make several SheetRun objects in turn, to play
// successive runs in the same folder.
class SharedFolder : public ::testing::Test {
 protected:
  SharedFolder() {
    form.letters = "XYZ";
    form.top = "Herbarium";
    form.bottom = "Test";
  }
  std::string sheet(const std::string& name) const { return folder.file(name); }

  TempDir folder;
  FakeForm form;
};

TEST_F(SharedFolder, ARunWhileAnotherHoldsTheFolderIsRefusedBeforeWritingAnything) {
  write_file(folder.file("conf.ini"), "A\nB\nXYZ\n000001");
  // The lock is taken before the file names are listed, so a file that taking it may create counts
  // as already there. It stays held to the end of the test, covering both attempts below.
  const RunLock other(folder.path());
  const auto before = file_names_in(folder.path());
  try {
    SheetRun(form, folder.path()).generate();
    ADD_FAILURE() << "the run was not refused";
  } catch (const FolderInUse& refused) {
    EXPECT_NE(std::string(refused.what()).find("This folder is in use by another run (host "),
              std::string::npos);
  }
  // Nothing has been issued here, so there is nothing to reprint either; FolderInUse shows that
  // the lock comes before the question of what was issued.
  EXPECT_THROW(SheetRun(form, folder.path()).reprint("000001", "000001"), FolderInUse);
  EXPECT_EQ(file_names_in(folder.path()), before);
  EXPECT_EQ(form.page_progress, std::vector<int>{});
}

TEST_F(SharedFolder, AMalformedLedgerStopsTheRunWithItsLineNumber) {
  const std::string ledger =
      std::string(kLedgerHeader) + "\n2026-12-14T09:05:00Z,anna,pc,XYZ,1,52,f,issued\n";
  write_file(folder.file("labels-issued.csv"), ledger);
  try {
    SheetRun(form, folder.path()).generate();
    ADD_FAILURE() << "the run was not refused";
  } catch (const MalformedLedger& refused) {
    EXPECT_NE(std::string(refused.what()).find("Line 2 of the ledger"), std::string::npos) << refused.what();
  }
  EXPECT_EQ(file_names_in(folder.path()), std::set<std::string>{"labels-issued.csv"});
  EXPECT_EQ(read_file(folder.file("labels-issued.csv")), ledger);
}

// The labels 000001 to 000052 are issued; the form offers 000001 again. Each
// answer to the question, from a fresh folder.
TEST_F(SharedFolder, EachAnswerToTheStartQuestion) {
  // One sheet holds 52 labels, so a run from 000001 leaves the form at 000053. The answers below
  // build on this ledger record.
  ASSERT_TRUE(SheetRun(form, folder.path()).generate());
  ASSERT_EQ(form.number_text, "000053");
  const std::string settings_after_first = read_file(folder.file("conf.ini"));
  EXPECT_TRUE(form.questions.empty());

  // Cancel: nothing happens.
  form.number_text = "000001";
  form.answer = StartChoice::cancel;
  const auto before = file_names_in(folder.path());
  EXPECT_FALSE(SheetRun(form, folder.path()).generate());
  ASSERT_EQ(form.questions.size(), 1u);
  EXPECT_EQ(form.questions[0].next_free, "000053");
  EXPECT_TRUE(form.questions[0].reprint_possible);
  EXPECT_EQ(file_names_in(folder.path()), before);
  EXPECT_EQ(form.number_text, "000001");

  // Reprint: the typed labels again, recorded, and nothing moves on.
  form.answer = StartChoice::reprint;
  EXPECT_TRUE(SheetRun(form, folder.path()).generate());
  EXPECT_EQ(form.number_text, "000001");
  // A reprint must not touch the stored next number, or a later run could begin at the wrong
  // label. So conf.ini is compared whole with its state after the first run.
  EXPECT_EQ(read_file(folder.file("conf.ini")), settings_after_first);

  // Next free: the run starts after the issued labels.
  form.answer = StartChoice::next_free;
  // The form still offers 000001. The run skips to 000053, fills one sheet up to 53 + 51 = 104 and
  // leaves 105 as the next number.
  EXPECT_TRUE(SheetRun(form, folder.path()).generate());
  EXPECT_EQ(form.number_text, "000105");

  // Records stand in the order of the runs. The cancelled run left none, and the reprint has its
  // own file name, so it does not overwrite the issued sheet.
  EXPECT_EQ(ledger_records(folder.path()),
            (std::vector<std::string>{"XYZ 000001-000052 issued XYZ000001-000052 barcodes.png",
                                      "XYZ 000001-000052 reprint XYZ000001-000052 reprint barcodes.png",
                                      "XYZ 000053-000104 issued XYZ000053-000104 barcodes.png"}));
  const auto labels =
      labels_on({sheet("XYZ000001-000052 barcodes.png"), sheet("XYZ000053-000104 barcodes.png")});
  EXPECT_EQ(labels, label_texts("XYZ", 1, 104));
  EXPECT_EQ(labels_on({sheet("XYZ000001-000052 reprint barcodes.png")}), label_texts("XYZ", 1, 52));
}

// A window that read conf.ini before another run moved it on.
TEST_F(SharedFolder, ASettingsFileMovedOnByAnotherRunIsAskedAbout) {
  // There is no ledger here: 000300 in the fourth line of conf.ini is the sole sign that lower
  // numbers are taken, while the form still offers 000001. Without issued records there is nothing
  // to reprint.
  write_file(folder.file("conf.ini"), "A\nB\nXYZ\n000300");
  form.answer = StartChoice::cancel;
  EXPECT_FALSE(SheetRun(form, folder.path()).generate());
  ASSERT_EQ(form.questions.size(), 1u);
  EXPECT_TRUE(form.questions[0].stored_number_only);
  EXPECT_FALSE(form.questions[0].reprint_possible);
  EXPECT_EQ(form.questions[0].next_free, "000300");
  // Asking for a reprint of labels that were never issued is refused.
  form.answer = StartChoice::reprint;
  EXPECT_THROW(SheetRun(form, folder.path()).generate(), RunRefused);
  EXPECT_EQ(file_names_in(folder.path()), std::set<std::string>{"conf.ini"});
}

TEST_F(SharedFolder, NoQuestionWhenNoNumbersAreLeftAfterTheIssuedOnes) {
  // 999999 is the highest six-digit number, so no next free number exists to offer. The form's
  // 000001 is not itself in the issued range, yet the run is refused.
  write_file(folder.file("labels-issued.csv"),
             std::string(kLedgerHeader) + "\n2026-12-14T09:05:00Z,anna,pc,XYZ,999990,999999,f,issued\n");
  try {
    SheetRun(form, folder.path()).generate();
    ADD_FAILURE() << "the run was not refused";
  } catch (const RunRefused& refused) {
    EXPECT_STREQ(
        refused.what(),
        "The ledger labels-issued.csv lists the labels up to XYZ999999 as issued. No label numbers are "
        "left after it, so nothing was made.");
  }
  EXPECT_TRUE(form.questions.empty());
}

// A sheet whose first 49 cells were used: the run fills cells 50 to 52 and the
// next sheet whole.
TEST_F(SharedFolder, APartlyUsedSheetStartsAtItsStartSlot) {
  // Slots count from 1 while the cells below count from 0: slot 50 is cell 49. Two pages therefore
  // give 3 + 52 = 55 labels, and the next number is 56.
  form.slot = 50;
  form.pages = "2";
  ASSERT_TRUE(SheetRun(form, folder.path()).generate());
  EXPECT_EQ(form.number_text, "000056");
  EXPECT_EQ(ledger_records(folder.path()),
            (std::vector<std::string>{"XYZ 000001-000003 issued XYZ000001-000003 barcodes.png",
                                      "XYZ 000004-000055 issued XYZ000004-000055 barcodes.png"}));
  EXPECT_EQ(labels_on({sheet("XYZ000001-000003 barcodes.png")}), label_texts("XYZ", 1, 3));
  EXPECT_EQ(labels_on({sheet("XYZ000004-000055 barcodes.png")}), label_texts("XYZ", 4, 55));

  const zebrant::Image first = zebrant::read_png(sheet("XYZ000001-000003 barcodes.png"));
  for (int cell = 0; cell < 49; ++cell)
    EXPECT_TRUE(testing::is_blank(testing::label_area(first, cell))) << cell;
  TempDir cells;
  for (int cell = 49; cell < 52; ++cell) {
    EXPECT_EQ(testing::labels_in_cell(first, cell, cells.path().string()),
              label_texts("XYZ", cell - 48, cell - 48))
        << cell;
  }
  // The progress counts the labels of the run, not the cells.
  EXPECT_EQ(form.run_progress.back(), 100);
}

TEST_F(SharedFolder, AReprintMakesExactlyItsLabelsAndRecordsThem) {
  form.pages = "2";
  ASSERT_TRUE(SheetRun(form, folder.path()).generate());
  const std::string settings = read_file(folder.file("conf.ini"));

  // 000050 to 000060 crosses the two issuing sheets; from cell 3 on.
  form.slot = 3;
  form.top = "Reprinted";
  ASSERT_TRUE(SheetRun(form, folder.path()).reprint("000050", "000060"));
  const std::string name = "XYZ000050-000060 reprint barcodes.png";
  const zebrant::Image reprint = zebrant::read_png(sheet(name));
  TempDir cells;
  for (int cell = 0; cell < 52; ++cell) {
    // Eleven labels from slot 3 fill cells 2 to 12: cell 2 holds 50 and cell 12 holds 60, which is
    // 48 + cell. The cells on either side must stay blank.
    if (cell < 2 || cell >= 13) {
      EXPECT_TRUE(testing::is_blank(testing::label_area(reprint, cell))) << cell;
    } else {
      EXPECT_EQ(testing::labels_in_cell(reprint, cell, cells.path().string()),
                label_texts("XYZ", 48 + cell, 48 + cell))
          << cell;
    }
  }
  EXPECT_EQ(ledger_records(folder.path()).back(), "XYZ 000050-000060 reprint " + name);
  EXPECT_EQ(read_file(folder.file("conf.ini")), settings);
  EXPECT_EQ(form.number_text, "000105");

  // Labels never issued cannot be reprinted, in part or at all.
  const auto before = file_names_in(folder.path());
  // The two pages issued 000001 to 000104. The first range is issued up to 104 but not from 105
  // on, and that is enough to refuse it whole; the second lies wholly outside.
  for (const auto& [first, last] : {std::pair{"000100", "000110"}, std::pair{"000500", "000500"}}) {
    try {
      SheetRun(form, folder.path()).reprint(first, last);
      ADD_FAILURE() << first;
    } catch (const RunRefused& refused) {
      EXPECT_NE(std::string(refused.what()).find(" was never issued"), std::string::npos) << refused.what();
    }
  }
  // Issued numbers belong to their letters: 000001 exists for XYZ, but not for ABC.
  form.letters = "ABC";
  EXPECT_THROW(SheetRun(form, folder.path()).reprint("000001", "000001"), RunRefused);
  EXPECT_EQ(file_names_in(folder.path()), before);
}

}  // namespace
}  // namespace labrivo
