// Generate pressed in the real window, with the real engine, in a temporary
// working directory.
#include <QCheckBox>
#include <QPrinter>
#include <QTimer>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <set>
#include <sstream>
#include <vector>

#include "app/ledger.hpp"
#include "support/tools.hpp"
#include "window_driver.hpp"
#include "window_tests.hpp"
#include "writer/imaging/codecs.hpp"

namespace labrivo {

using namespace labrivo::testing;
namespace fs = std::filesystem;
using zebrant::testing::read_file;
using zebrant::testing::ScopedWorkingDirectory;
using zebrant::testing::TempDir;
using zebrant::testing::write_file;

namespace {

// Every input a user could use to change a run: all must be locked during it.
std::vector<QWidget*> inputs(const Labrivo& window) {
  std::vector<QWidget*> widgets;
  for (const char* name : {"topText", "bottomText", "tcode", "code", "numToMake"})
    widgets.push_back(field(window, name));
  widgets.push_back(child<QPushButton>(window, "generate"));
  widgets.push_back(child<QCheckBox>(window, "verify"));
  return widgets;
}

bool all_enabled(const Labrivo& window) {
  const auto widgets = inputs(window);
  return std::all_of(widgets.begin(), widgets.end(), [](QWidget* w) { return w->isEnabled(); });
}

bool none_enabled(const Labrivo& window) {
  const auto widgets = inputs(window);
  return std::none_of(widgets.begin(), widgets.end(), [](QWidget* w) { return w->isEnabled(); });
}

std::vector<std::string> sheet_files(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (name.size() > 13 && name.substr(name.size() - 13) == " barcodes.png") names.push_back(name);
  }
  return names;
}

void press_generate(const Labrivo& window) {
  QTest::mouseClick(child<QPushButton>(window, "generate"), Qt::LeftButton);
}

// Captures what the window prints on standard error.
class CapturedStderr {
 public:
  CapturedStderr() : previous_(std::cerr.rdbuf(captured_.rdbuf())) {}
  ~CapturedStderr() { std::cerr.rdbuf(previous_); }
  std::string text() const { return captured_.str(); }

 private:
  std::ostringstream captured_;
  std::streambuf* previous_;
};

}  // namespace

void GenerateTest::one_page_run_saves_the_sheet_and_the_next_number() {
  TempDir folder;
  ScopedWorkingDirectory in_folder(folder.path());
  auto window = open_window(Settings{"Herbarium Test", "Flora", "ABC", "000001"});

  // The form's state whenever the engine moves a bar.
  bool locked_throughout = true;
  int moves = 0;
  for (const char* bar : {"p", "progressbar"})
    connect(child<QProgressBar>(*window, bar), &QProgressBar::valueChanged, window.get(), [&] {
      ++moves;
      locked_throughout = locked_throughout && none_enabled(*window);
    });

  press_generate(*window);

  QCOMPARE(sheet_files(folder.path()), std::vector<std::string>{"ABC000001-000052 barcodes.png"});
  QCOMPARE(read_file(folder.file("conf.ini")), std::string("Herbarium Test\nFlora\nABC\n000053"));
  QCOMPARE(field(*window, "code")->text(), QStringLiteral("000053"));
  QCOMPARE(child<QProgressBar>(*window, "p")->value(), 100);
  QCOMPARE(child<QProgressBar>(*window, "progressbar")->value(), 100);
  QVERIFY(moves > 52);
  QVERIFY(locked_throughout);
  QVERIFY(all_enabled(*window));
  QCOMPARE(child<QLabel>(*window, "message")->text(), QStringLiteral("52 of 52 labels verified."));

  // Every label on the sheet scans as its own number.
  const auto decoded = zebrant::testing::zbar_decode(folder.file("ABC000001-000052 barcodes.png"));
  std::set<std::string> expected;
  for (int k = 1; k <= 52; ++k)
    expected.insert(QStringLiteral("ABC%1").arg(k, 6, 10, QLatin1Char('0')).toStdString());
  QCOMPARE(std::set<std::string>(decoded.begin(), decoded.end()), expected);
  QCOMPARE(decoded.size(), std::size_t{52});
}

void GenerateTest::verification_is_on_by_default_and_can_be_turned_off() {
  TempDir folder;
  ScopedWorkingDirectory in_folder(folder.path());
  auto window = open_window(Settings{"Top", "Bottom", "OFF", "000001"});
  QCheckBox* verify = child<QCheckBox>(*window, "verify");
  QVERIFY(verify->isChecked());
  QVERIFY(window->verify_labels());
  QTest::mouseClick(verify, Qt::LeftButton);
  QVERIFY(!window->verify_labels());
  press_generate(*window);
  QCOMPARE(sheet_files(folder.path()), std::vector<std::string>{"OFF000001-000052 barcodes.png"});
  QCOMPARE(child<QLabel>(*window, "message")->text(),
           QStringLiteral("Labels not read back (verification is off)."));
  QVERIFY(!verify->isChecked());
  QVERIFY(verify->isEnabled());
  window->set_verify_labels(true);
  QVERIFY(verify->isChecked());
}

void GenerateTest::run_error_is_shown_and_the_form_stays_usable() {
  TempDir folder;
  ScopedWorkingDirectory in_folder(folder.path());
  // A ledger that cannot be written: a folder in its place.
  fs::create_directory(folder.file(kLedgerFileName));
  auto window = open_window(Settings{"Top", "Bottom", "ECO", "000001"});
  QLabel* message = child<QLabel>(*window, "message");
  {
    CapturedStderr err;
    press_generate(*window);
    QVERIFY(!message->text().isEmpty());
    QCOMPARE(QString::fromStdString(err.text()),
             QStringLiteral("labrivo: ") + message->text() + QLatin1Char('\n'));
  }
  QVERIFY(window->isVisible());
  QVERIFY(all_enabled(*window));
  QVERIFY(!fs::exists(folder.file("conf.ini")));
  QVERIFY(sheet_files(folder.path()).empty());
  QCOMPARE(field(*window, "code")->text(), QStringLiteral("000001"));

  // The form goes on working: mend the folder, and the next run replaces the message.
  fs::remove(folder.file(kLedgerFileName));
  clear_by_keys(field(*window, "numToMake"));
  QTest::keyClick(field(*window, "numToMake"), '0');
  press_generate(*window);
  QCOMPARE(message->text(), QStringLiteral("0 of 0 labels verified."));
  QCOMPARE(read_file(folder.file("conf.ini")), std::string("Top\nBottom\nECO\n000001"));
}

void GenerateTest::a_letter_code_that_is_not_one_opens_marked_until_corrected() {
  TempDir folder;
  ScopedWorkingDirectory in_folder(folder.path());
  write_file(folder.file("conf.ini"), "Top\nBottom\nKRT \n000001");
  // The window's program opens without a word (before, it said the refusal and
  // waited in a message box, then ended): still running after 3 s.
  const auto program = zebrant::testing::run_command({"timeout", "3", LABRIVO_PATH});
  QCOMPARE(program.exit_code, 124);
  QVERIFY2(program.err.find("letter code") == std::string::npos, program.err.c_str());

  auto window = open_window(initial_settings(getDefaults()));
  QLineEdit* tcode = field(*window, "tcode");
  QLabel* message = child<QLabel>(*window, "message");
  QPushButton* generate = child<QPushButton>(*window, "generate");
  QPushButton* reprint = child<QPushButton>(*window, "reprint");
  const QString fault = QStringLiteral(
      "conf.ini, line 3: the letter code must be at most 6 letters A to Z, not \"KRT \". Correct it in the "
      "field; Generate then saves it to conf.ini.");
  // The fields filled, the letter code marked, the fault in the message line.
  QCOMPARE(field(*window, "topText")->text(), QStringLiteral("Top"));
  QCOMPARE(field(*window, "bottomText")->text(), QStringLiteral("Bottom"));
  QCOMPARE(tcode->text(), QStringLiteral("KRT "));
  QCOMPARE(field(*window, "code")->text(), QStringLiteral("000001"));
  QVERIFY(tcode->property("problem").toBool());
  QCOMPARE(tcode->toolTip(), fault);
  QCOMPARE(message->text(), fault);
  QVERIFY(!generate->isEnabled());
  QVERIFY(!reprint->isEnabled());
  if (qEnvironmentVariableIsSet("LABRIVO_LETTER_CODE_PICTURE"))
    window->grab().save(qEnvironmentVariable("LABRIVO_LETTER_CODE_PICTURE"));
  press_generate(*window);
  QVERIFY(sheet_files(folder.path()).empty());

  // An edit that leaves no letter code A to Z keeps it marked, saying why.
  place_cursor(tcode, 4);
  type_text(tcode, QStringLiteral("é"));
  QCOMPARE(tcode->text(), QStringLiteral("KRTÉ"));
  QVERIFY(tcode->property("problem").toBool());
  QCOMPARE(message->text(),
           QStringLiteral("The letter code must be at most 6 letters A to Z, not \"KRTÉ\"."));
  QVERIFY(!generate->isEnabled());

  // Corrected, the mark and the message go, Generate comes on, and the run saves the code.
  QTest::keyClick(tcode, Qt::Key_Backspace);
  QCOMPARE(tcode->text(), QStringLiteral("KRT"));
  QVERIFY(!tcode->property("problem").toBool());
  QCOMPARE(tcode->toolTip(), QString());
  QCOMPARE(message->text(), QString());
  QVERIFY(generate->isEnabled());
  QVERIFY(reprint->isEnabled());
  press_generate(*window);
  QCOMPARE(sheet_files(folder.path()), std::vector<std::string>{"KRT000001-000052 barcodes.png"});
  QCOMPARE(read_file(folder.file("conf.ini")), std::string("Top\nBottom\nKRT\n000053"));
  QVERIFY(generate->isEnabled());
}

void GenerateTest::closing_during_a_run_stops_it_without_saving() {
  TempDir folder;
  ScopedWorkingDirectory in_folder(folder.path());
  auto window = open_window(Settings{"Top", "Bottom", "ABC", "000001"});
  QLineEdit* pages = field(*window, "numToMake");
  clear_by_keys(pages);
  QTest::keyClick(pages, '2');

  // The close arrives while the run lets window events through after a label.
  QTimer::singleShot(0, window.get(), [&] { window->close(); });
  press_generate(*window);

  QVERIFY(!window->isVisible());
  QVERIFY(sheet_files(folder.path()).empty());
  QVERIFY(!fs::exists(folder.file("conf.ini")));
  QCOMPARE(field(*window, "code")->text(), QStringLiteral("000001"));
  QVERIFY(child<QProgressBar>(*window, "p")->value() < 100);
}

}  // namespace labrivo

namespace labrivo {

// Printed offscreen into a PDF file through QPrinter, then rasterised and scanned.
void GenerateTest::printing_puts_the_last_run_on_paper_at_true_size() {
  TempDir folder;
  ScopedWorkingDirectory in_folder(folder.path());
  zebrant::testing::write_file(folder.file("labrivo-print.ini"), "paper=a4\noffset_x_mm=3\n");
  auto window = open_window(Settings{"Herbarium Test", "Flora", "ABC", "000001"});
  auto* print_button = child<QPushButton>(*window, "print");
  QVERIFY(!print_button->isEnabled());  // nothing to print yet
  child<QCheckBox>(*window, "savePdf")->setChecked(true);
  press_generate(*window);
  QCOMPARE(child<QLabel>(*window, "message")->text(), QStringLiteral("52 of 52 labels verified."));
  QVERIFY(fs::exists(folder.file("ABC000001-000052 barcodes.pdf")));
  QVERIFY(print_button->isEnabled());

  const std::string info = print_last_run_to(*window, folder.file("printed.pdf"), folder.file("printed"));
  QVERIFY2(info.find("Pages:           1\n") != std::string::npos, info.c_str());
  // A4 in landscape, in the whole points Qt writes.
  QVERIFY2(info.find("Page size:       842 x 595 pts (A4)") != std::string::npos, info.c_str());
  const auto decoded = zebrant::testing::zbar_decode(folder.file("printed.png"));
  QCOMPARE(std::set<std::string>(decoded.begin(), decoded.end()).size(), std::size_t{52});

  // True size, not fitted to the page: the bars of the first row of labels lie
  // where the sheet's pixels put them, moved by the centring on A4 and 3 mm.
  const double dx = (3 + (297 - 2750 * 25.4 / 300) / 2) * 300 / 25.4;
  const double dy = (210 - 2125 * 25.4 / 300) / 2 * 300 / 25.4;
  QVERIFY(bars_moved_by(folder.file("ABC000001-000052 barcodes.png"), 160, folder.file("printed.png"),
                        static_cast<int>(dy + 160), dx));
}

}  // namespace labrivo
