// The layout list and the live preview under the form: built-ins and the
// folder's layout file, a preview that follows the fields as they are typed,
// and a run that makes the chosen layout's pages.
#include <QComboBox>
#include <QGridLayout>
#include <QPixmap>

#include <filesystem>

#include "app/window/layout_choice.hpp"
#include "support/tools.hpp"
#include "window_driver.hpp"
#include "window_tests.hpp"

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
}

}  // namespace labrivo
