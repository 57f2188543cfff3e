// The layout list and the live preview under the form: built-ins and the
// folder's layout file, a preview that follows the fields as they are typed,
// and a run that makes the chosen layout's pages, printed on its own paper.
#include <QComboBox>
#include <QGridLayout>
#include <QPixmap>
#include <QPrinter>

#include <filesystem>

#include "app/window/layout_choice.hpp"
#include "support/tools.hpp"
#include "window_driver.hpp"
#include "window_tests.hpp"
#include "writer/image_files.hpp"

namespace labrivo {

using namespace labrivo::testing;
namespace fs = std::filesystem;
using zebrant::testing::read_file;
using zebrant::testing::ScopedWorkingDirectory;
using zebrant::testing::TempDir;
using zebrant::testing::write_file;

namespace {

void choose(Labrivo& window, const QString& layout) {
  QComboBox* list = window.layout_choice();
  const int index = list->findText(layout);
  QVERIFY2(index >= 0, qPrintable(layout));
  list->setCurrentIndex(index);
  emit list->activated(index);
}

QImage preview_image(const Labrivo& window) { return child<QLabel>(window, "preview")->pixmap().toImage(); }

// Waits (at most 10 s) for the preview to be drawn again after a change;
// the picture before it when it never is.
QImage next_preview(const Labrivo& window, const QImage& before) {
  QImage now = preview_image(window);
  for (int waited = 0; (now.isNull() || now == before) && waited < 10000; waited += 50) {
    QTest::qWait(50);
    now = preview_image(window);
  }
  return now;
}

}  // namespace

void LayoutTest::lists_the_built_ins_and_chooses_the_folders_layout() {
  const TempDir folder;
  const ScopedWorkingDirectory here(folder.path());
  write_file(folder.file("labrivo-layout.ini"),
             "paper=a4\ncolumns=2\nrows=5\nlabel_width_mm=90\n"
             "label_height_mm=40\npitch_x_mm=95\npitch_y_mm=45\n");
  auto window = open_window(Settings{"Herbarium", "Flora", "XYZ", "000001"});
  QComboBox* list = window->layout_choice();
  QStringList items;
  for (int k = 0; k < list->count(); ++k) items << list->itemText(k);
  for (const char* name :
       {"sheet-52", "letter-30", "a4-65", "roll-50x25", "labrivo-layout.ini", "Other file…"})
    QVERIFY2(items.contains(QString::fromUtf8(name)), name);
  QCOMPARE(list->currentText(), QStringLiteral("labrivo-layout.ini"));
  // A new row of its own, under the form.
  auto* grid = qobject_cast<QGridLayout*>(window->layout());
  int row, column, row_span, column_span;
  grid->getItemPosition(grid->indexOf(list), &row, &column, &row_span, &column_span);
  QVERIFY(row > 5);
}

void LayoutTest::preview_follows_the_fields_and_the_layout() {
  const TempDir folder;
  const ScopedWorkingDirectory here(folder.path());
  auto window = open_window(Settings{"Herbarium", "Flora", "XYZ", "000001"});
  const QImage sheet = next_preview(*window, QImage());
  QVERIFY(!sheet.isNull());
  QVERIFY(sheet.width() > sheet.height());  // the 52-up sheet is landscape
  if (qEnvironmentVariableIsSet("LABRIVO_WINDOW_PICTURE"))
    window->grab().save(qEnvironmentVariable("LABRIVO_WINDOW_PICTURE"));
  choose(*window, QStringLiteral("a4-65"));
  const QImage a4 = next_preview(*window, sheet);
  QVERIFY(a4 != sheet);
  QVERIFY(a4.height() > a4.width());  // A4 upright
  QCOMPARE(child<QLabel>(*window, "countLine")->text(), QStringLiteral("   65 barcodes will be generated"));
  type_text(field(*window, "tcode"), QStringLiteral("Q"));
  const QImage typed = next_preview(*window, a4);
  QVERIFY(typed != a4);
  QCOMPARE(typed.size(), a4.size());
  // The preview is drawn aside: the folder holds nothing.
  QVERIFY(fs::is_empty(folder.path()));
}

void LayoutTest::generate_makes_the_chosen_layouts_pages() {
  const TempDir folder;
  const ScopedWorkingDirectory here(folder.path());
  auto window = open_window(Settings{"Herbarium", "Flora", "XYZ", "000001"});
  choose(*window, QStringLiteral("letter-30"));
  QTest::mouseClick(child<QPushButton>(*window, "generate"), Qt::LeftButton);
  QVERIFY(fs::exists(folder.path() / "XYZ000001-000030 barcodes.png"));
  QCOMPARE(field(*window, "code")->text(), QStringLiteral("000031"));
  QVERIFY(read_file(folder.file("labels-issued.csv")).ends_with(",issued,letter-30\n"));

  // Printed offscreen into a PDF: US Letter upright, the page at true size,
  // moved 3 mm right as labrivo-print.ini corrects the printer.
  write_file(folder.file("labrivo-print.ini"), "offset_x_mm=3\n");
  const std::string info = print_last_run_to(*window, folder.file("printed.pdf"), folder.file("printed"));
  QVERIFY2(info.find("Page size:       612 x 792 pts (letter)") != std::string::npos, info.c_str());
  const auto decoded = zebrant::testing::zbar_decode(folder.file("printed.png"));
  QCOMPARE(std::set<std::string>(decoded.begin(), decoded.end()).size(), std::size_t{30});
  // The first row of labels' bars, 12.7 mm + 12 mm down: 3 mm (35.4 pixels) right of the page's.
  const int row = static_cast<int>((12.7 + 12) * 300 / 25.4);
  QVERIFY(bars_moved_by(folder.file("XYZ000001-000030 barcodes.png"), row, folder.file("printed.png"), row,
                        3 * 300 / 25.4));

  // A roll is for the thermal printer: its previews are not printed.
  choose(*window, QStringLiteral("roll-50x25"));
  QTest::mouseClick(child<QPushButton>(*window, "generate"), Qt::LeftButton);
  QVERIFY(print_last_run_to(*window, folder.file("roll.pdf"), folder.file("roll")).empty());
  QCOMPARE(
      child<QLabel>(*window, "message")->text(),
      QStringLiteral("The layout roll-50x25 is a roll: send its ZPL file to the thermal printer instead."));
}

}  // namespace labrivo
