// The window in a folder that batch runs and earlier runs share: refused while
// another run holds the folder, asking before it repeats issued numbers, and
// reprints and partly used sheets through its own controls.
#include <QInputDialog>
#include <QMessageBox>
#include <QProcess>
#include <QSpinBox>

#include <unistd.h>

#include <filesystem>
#include <regex>

#include "../sheet_cells.hpp"
#include "support/tools.hpp"
#include "window_driver.hpp"
#include "window_tests.hpp"

namespace labrivo {

using namespace labrivo::testing;
namespace fs = std::filesystem;
using zebrant::testing::read_file;
using zebrant::testing::run_command;
using zebrant::testing::ScopedWorkingDirectory;
using zebrant::testing::TempDir;
using zebrant::testing::write_file;

namespace {

// The click is delivered straight to the button, so its handler has run to the end when press
// returns. That is why the tests read the message line, the fields and the folder right after it,
// and why a dialog's answer has to be armed beforehand.
void press(const Labrivo& window, const char* button) {
  QTest::mouseClick(child<QPushButton>(window, button), Qt::LeftButton);
}

// Takes one character, so it can set 0 to 9 pages. The old count is cleared first, since the key
// would otherwise add a digit to it.
void set_pages(const Labrivo& window, char pages) {
  QLineEdit* field = testing::field(window, "numToMake");
  clear_by_keys(field);
  QTest::keyClick(field, pages);
}

QString message(const Labrivo& window) { return child<QLabel>(window, "message")->text(); }

// Group 1 is the holder's process number, which the tests compare with the real one. The pattern
// is applied with regex_match, so any text before or after this message fails it. The window and
// the batch run are both held to it.
const std::regex kInUse(
    "This folder is in use by another run \\(host [^,]+, process (\\d+), started "
    "\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\dZ\\)\\. Try again when that run has finished; nothing was "
    "made\\.");

}  // namespace

// Four pages of 52 labels make 208, so the batch run takes 000001 to 000208 while the window still
// shows 000001.
void SharedFolderTest::generate_is_refused_while_a_batch_run_holds_the_folder() {
  TempDir folder;
  write_file(folder.file("conf.ini"), "Top\nBottom\nXYZ\n000001");
  ScopedWorkingDirectory in_folder(folder.path());
  auto window = open_window(Settings{"Top", "Bottom", "XYZ", "000001"});

  QProcess batch;
  batch.setWorkingDirectory(QString::fromStdString(folder.path().string()));
  batch.start(QStringLiteral(LABRIVO_PATH), {QStringLiteral("--pages"), QStringLiteral("4")});
  QVERIFY(batch.waitForStarted());
  // The line end is part of the search text, so that process 123 is not found in a lock file that
  // says 1234.
  const std::string holder = "pid " + std::to_string(batch.processId()) + "\n";
  // The lock file may exist before its text is written, so both are awaited. The existence check
  // stands first and keeps a file that is not there yet from being read.
  QTRY_VERIFY_WITH_TIMEOUT(fs::exists(folder.file("labrivo.lock")) &&
                               read_file(folder.file("labrivo.lock")).find(holder) != std::string::npos,
                           20000);
  press(*window, "generate");
  const std::string refusal = message(*window).toStdString();
  std::smatch match;
  QVERIFY2(std::regex_match(refusal, match, kInUse), refusal.c_str());
  QCOMPARE(match[1].str(), std::to_string(batch.processId()));
  // A refused run uses up no numbers, so the form still offers the one it had.
  QCOMPARE(field(*window, "code")->text(), QStringLiteral("000001"));

  QVERIFY(batch.waitForFinished(120000));
  QCOMPARE(batch.exitCode(), 0);
  // Only the batch run's sheets, every number once.
  QCOMPARE(labels_on(sheet_paths_in(folder.path())), label_texts("XYZ", 1, 208));

  // Now free, the window's run asks and, by default, continues after them.
  answer_next_dialog<QMessageBox>(window.get(), [](QMessageBox* box) { box->defaultButton()->click(); });
  // This click returns after the question is answered and the run is done. The next free number is
  // 000209, and one page of 52 labels takes 000209 to 000260, which leaves 000261 in the field.
  press(*window, "generate");
  QCOMPARE(message(*window), QStringLiteral("52 of 52 labels verified."));
  QCOMPARE(field(*window, "code")->text(), QStringLiteral("000261"));
  QCOMPARE(labels_on(sheet_paths_in(folder.path())), label_texts("XYZ", 1, 260));
}

// The batch run is started from inside the window's own run, by a slot on its progress bar.
// run_command waits for the batch run to end, so the window cannot finish and free the folder in
// the meantime.
void SharedFolderTest::a_batch_run_is_refused_while_the_window_runs() {
  TempDir folder;
  ScopedWorkingDirectory in_folder(folder.path());
  // The batch run finds the folder's values (it refuses a folder without them).
  write_file(folder.file("conf.ini"), "Top\nBottom\nXYZ\n000001");
  auto window = open_window(Settings{"Top", "Bottom", "XYZ", "000001"});
  zebrant::testing::CommandResult batch;
  bool started = false;
  connect(child<QProgressBar>(*window, "progressbar"), &QProgressBar::valueChanged, window.get(), [&] {
    // The bar changes value more than once in a run. The flag is set before the command starts, so
    // that just the first change launches a batch run.
    if (started) return;
    started = true;
    batch = run_command({LABRIVO_PATH, "--pages", "1"});
  });
  press(*window, "generate");
  // Tells a progress bar that did not move from a batch run that was not refused.
  QVERIFY(started);
  QCOMPARE(batch.exit_code, 1);
  std::smatch match;
  QVERIFY2(std::regex_match(batch.err, match, std::regex("labrivo: (.*)\n")), batch.err.c_str());
  // Copied out because the next regex_match writes its results into the same match.
  const std::string refusal = match[1];
  QVERIFY2(std::regex_match(refusal, match, kInUse), refusal.c_str());
  // The window lives in the test's own process, so that process is the holder to be named.
  QCOMPARE(match[1].str(), std::to_string(::getpid()));
  QCOMPARE(message(*window), QStringLiteral("52 of 52 labels verified."));
  QCOMPARE(labels_on(sheet_paths_in(folder.path())), label_texts("XYZ", 1, 52));
  // The window's 52 labels moved the number to 000053; a batch page let through as well would have
  // moved it further.
  QCOMPARE(read_file(folder.file("conf.ini")), std::string("Top\nBottom\nXYZ\n000053"));
}

// The order of the answers matters. Cancelling and reprinting leave 000053 as the next free
// number, so the question reads the same three times; the answer that issues new labels comes
// last.
void SharedFolderTest::each_answer_to_the_start_question() {
  TempDir folder;
  ScopedWorkingDirectory in_folder(folder.path());
  // Another run issued 000001 to 000052 since this window read conf.ini.
  write_file(folder.file("labels-issued.csv"),
             "time,user,host,letter_code,first,last,file,kind\n"
             "2026-12-14T09:05:00Z,anna,pc,XYZ,000001,000052,XYZ000001-000052 barcodes.png,issued\n");
  auto window = open_window(Settings{"Top", "Bottom", "XYZ", "000001"});
  const auto answer_with = [&](const char* button) {
    // The inner function runs later, from a timer, when answer_with has already returned. It
    // therefore holds its own copy of the button's name pointer.
    answer_next_dialog<QMessageBox>(window.get(), [button](QMessageBox* box) {
      QCOMPARE(box->objectName(), QStringLiteral("startQuestion"));
      QVERIFY(box->text().contains(QStringLiteral("lists the labels up to XYZ000052 as issued")));
      QCOMPARE(box->defaultButton()->objectName(), QStringLiteral("startAtNextFree"));
      QCOMPARE(box->defaultButton()->text(), QStringLiteral("Start at XYZ000053"));
      auto* reprint = box->findChild<QPushButton*>(QStringLiteral("reprintTyped"));
      QVERIFY(reprint);
      QCOMPARE(reprint->text(), QStringLiteral("Reprint XYZ000001 to XYZ000052"));
      box->findChild<QPushButton*>(QString::fromLatin1(button))->click();
    });
  };

  answer_with("cancel");
  press(*window, "generate");
  QCOMPARE(message(*window), QStringLiteral("Cancelled; nothing was made."));
  QVERIFY(sheet_paths_in(folder.path()).empty());
  // The test wrote no conf.ini, so finding none shows that cancelling saved no next number.
  QVERIFY(!fs::exists(folder.file("conf.ini")));

  answer_with("reprintTyped");
  press(*window, "generate");
  QCOMPARE(message(*window), QStringLiteral("52 of 52 labels verified."));
  QCOMPARE(sheet_paths_in(folder.path()),
           std::vector<std::string>{folder.file("XYZ000001-000052 reprint barcodes.png")});
  // A reprint repeats issued numbers and takes no new ones: the form stays at 000001 and conf.ini
  // is still not written.
  QCOMPARE(field(*window, "code")->text(), QStringLiteral("000001"));
  QVERIFY(!fs::exists(folder.file("conf.ini")));

  answer_with("startAtNextFree");
  press(*window, "generate");
  QCOMPARE(message(*window), QStringLiteral("52 of 52 labels verified."));
  // The page starts at 000053 and takes 52 numbers, up to 000104.
  QCOMPARE(field(*window, "code")->text(), QStringLiteral("000105"));
  QCOMPARE(read_file(folder.file("conf.ini")), std::string("Top\nBottom\nXYZ\n000105"));
  QCOMPARE(labels_on({folder.file("XYZ000053-000104 barcodes.png")}), label_texts("XYZ", 53, 104));
}

void SharedFolderTest::start_cell_and_reprint_button() {
  TempDir folder;
  ScopedWorkingDirectory in_folder(folder.path());
  auto window = open_window(Settings{"Top", "Bottom", "XYZ", "000001"});
  auto* start_cell = child<QSpinBox>(*window, "startSlot");
  QCOMPARE(start_cell->value(), 1);
  QCOMPARE(start_cell->minimum(), 1);
  QCOMPARE(start_cell->maximum(), 52);
  // Cells count from 1 here. Starting one page at cell 51 of 52 leaves cells 51 and 52, hence two
  // labels and 000003 as the next number.
  start_cell->setValue(51);
  set_pages(*window, '1');
  press(*window, "generate");
  QCOMPARE(message(*window), QStringLiteral("2 of 2 labels verified."));
  QCOMPARE(sheet_paths_in(folder.path()),
           std::vector<std::string>{folder.file("XYZ000001-000002 barcodes.png")});
  QCOMPARE(field(*window, "code")->text(), QStringLiteral("000003"));
  QCOMPARE(start_cell->value(), 1);  // for this one sheet only
  const zebrant::Image partly = zebrant::read_png(folder.file("XYZ000001-000002 barcodes.png"));
  TempDir cells;
  // labels_in_cell and label_area count cells from 0, so start cell 51 is index 50, and index 49
  // is the last cell that has to stay blank.
  QCOMPARE(labels_in_cell(partly, 50, cells.path().string()), label_texts("XYZ", 1, 1));
  QCOMPARE(labels_in_cell(partly, 51, cells.path().string()), label_texts("XYZ", 2, 2));
  QVERIFY(is_blank(label_area(partly, 49)));

  // A range that does not read, then one of labels never issued, then a good one.
  for (const char* range : {"1-2", "000002-000009"}) {
    // Armed again in each round, because the timer behind it answers one dialog and then deletes
    // itself.
    answer_next_dialog<QInputDialog>(window.get(), [range](QInputDialog* dialog) {
      dialog->setTextValue(QString::fromLatin1(range));
      dialog->accept();
    });
    press(*window, "reprint");
    QVERIFY2(message(*window).contains(QStringLiteral("nothing was made")), qPrintable(message(*window)));
  }
  // The message is from the loop's second range. 000002 was issued, so 000003 is the first label
  // in it that was not.
  QVERIFY(message(*window).contains(QStringLiteral("XYZ000003 was never issued")));
  answer_next_dialog<QInputDialog>(window.get(), [](QInputDialog* dialog) {
    dialog->setTextValue(QStringLiteral("000001-000002"));
    dialog->accept();
  });
  press(*window, "reprint");
  QCOMPARE(message(*window), QStringLiteral("2 of 2 labels verified."));
  QCOMPARE(labels_on({folder.file("XYZ000001-000002 reprint barcodes.png")}), label_texts("XYZ", 1, 2));
  QCOMPARE(field(*window, "code")->text(), QStringLiteral("000003"));
  QCOMPARE(read_file(folder.file("conf.ini")), std::string("Top\nBottom\nXYZ\n000003"));
}

}  // namespace labrivo
