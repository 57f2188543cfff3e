// The form typed into key by key. Expected texts come from the field rules
// worked by hand; the cursor must stay where the user was typing.
#include <QApplication>
#include <QClipboard>
#include <QGridLayout>
#include <QSignalSpy>
#include <QTest>

#include "app/window/ruled_field.hpp"
#include "window_driver.hpp"
#include "window_tests.hpp"

namespace labrivo {

using namespace labrivo::testing;

namespace {

// Types `keys` one at a time, checking the field's text and cursor after each.
struct Keystroke {
  char key;
  const char* shown;
  int cursor;
};

void type_checking(QLineEdit* field, std::initializer_list<Keystroke> keystrokes) {
  for (const Keystroke& stroke : keystrokes) {
    QTest::keyClick(field, stroke.key);
    QCOMPARE(field->text(), QString::fromUtf8(stroke.shown));
    QCOMPARE(field->cursorPosition(), stroke.cursor);
  }
}

QLabel* label_with_text(const Labrivo& window, const QString& text) {
  for (QLabel* label : window.findChildren<QLabel*>())
    if (label->text() == text) return label;
  qFatal("no label reads '%s'", qPrintable(text));
}

}  // namespace

void FormTest::window_is_titled_fixed_and_starts_from_the_settings() {
  Settings settings{"Herbarium Musei", "Flora of Crete", "KRT", "000120"};
  auto window = open_window(settings);
  QCOMPARE(window->windowTitle(), QStringLiteral("Labrivo"));

  const QSize size = window->size();
  QCOMPARE(window->minimumSize(), size);
  QCOMPARE(window->maximumSize(), size);
  window->resize(size + QSize(200, 100));
  QCoreApplication::processEvents();
  QCOMPARE(window->size(), size);

  QCOMPARE(field(*window, "topText")->text(), QStringLiteral("Herbarium Musei"));
  QCOMPARE(field(*window, "bottomText")->text(), QStringLiteral("Flora of Crete"));
  QCOMPARE(field(*window, "tcode")->text(), QStringLiteral("KRT"));
  QCOMPARE(field(*window, "code")->text(), QStringLiteral("000120"));
  QCOMPARE(field(*window, "numToMake")->text(), QStringLiteral("1"));
  QCOMPARE(child<QLabel>(*window, "countLine")->text(), QStringLiteral("52 barcodes will be generated"));
  QCOMPARE(child<QProgressBar>(*window, "p")->value(), 0);
  QCOMPARE(child<QProgressBar>(*window, "progressbar")->value(), 0);
  QCOMPARE(child<QLabel>(*window, "message")->text(), QString());

  // A fresh start without a settings file.
  auto fresh = open_window();
  QCOMPARE(field(*fresh, "code")->text(), QStringLiteral("000001"));
  QCOMPARE(field(*fresh, "tcode")->text(), QString());
}

void FormTest::widgets_sit_on_the_grid_of_the_layout() {
  auto window = open_window();
  auto* grid = qobject_cast<QGridLayout*>(window->layout());
  QVERIFY(grid);
  struct Placement {
    QWidget* widget;
    int row, column, column_span;
    Qt::Alignment side;  // none: stretched over its cells
  };
  const Placement placements[] = {
      {label_with_text(*window, "Top Line 1:"), 0, 0, 1, Qt::AlignLeft},
      {field(*window, "topText"), 0, 1, 5, {}},
      {label_with_text(*window, "Top Line 2:"), 1, 0, 1, Qt::AlignLeft},
      {field(*window, "bottomText"), 1, 1, 5, {}},
      {label_with_text(*window, "Herbarium Code: "), 2, 0, 1, Qt::AlignLeft},
      {field(*window, "tcode"), 2, 1, 1, Qt::AlignLeft},
      {field(*window, "code"), 2, 2, 1, Qt::AlignLeft},
      {label_with_text(*window, "Number of Pages: "), 2, 3, 1, Qt::AlignLeft},
      {field(*window, "numToMake"), 2, 4, 1, Qt::AlignLeft},
      {child<QPushButton>(*window, "generate"), 3, 2, 1, Qt::AlignCenter},
      {child<QLabel>(*window, "countLine"), 3, 3, 2, Qt::AlignRight},
      {child<QProgressBar>(*window, "p"), 4, 0, grid->columnCount(), {}},
      {child<QProgressBar>(*window, "progressbar"), 5, 0, 5, {}},
      {child<QCheckBox>(*window, "verify"), 3, 0, 2, Qt::AlignLeft},
  };
  for (const Placement& expected : placements) {
    const int index = grid->indexOf(expected.widget);
    QVERIFY(index >= 0);
    int row, column, row_span, column_span;
    grid->getItemPosition(index, &row, &column, &row_span, &column_span);
    const QString what = expected.widget->objectName() + expected.widget->property("text").toString();
    QVERIFY2(row == expected.row && column == expected.column && row_span == 1 &&
                 column_span == expected.column_span,
             qPrintable(what));
    QVERIFY2(grid->itemAt(index)->alignment() == expected.side, qPrintable(what));
  }
  for (const char* name : {"topText", "bottomText", "tcode", "code", "numToMake"})
    QCOMPARE(field(*window, name)->alignment(), Qt::AlignCenter);
  QCOMPARE(child<QProgressBar>(*window, "p")->orientation(), Qt::Horizontal);
  QCOMPARE(child<QPushButton>(*window, "generate")->text(), QStringLiteral("Generate"));
}

void FormTest::letter_code_keeps_upper_case_letters_key_by_key() {
  auto window = open_window();
  QLineEdit* tcode = field(*window, "tcode");
  place_cursor(tcode, 0);
  type_checking(tcode, {{'a', "A", 1}, {'b', "AB", 2}, {'1', "AB", 2}, {'c', "ABC", 3}});

  // Letters of other scripts, and ß, which becomes two letters.
  type_text(tcode, QStringLiteral("ß"));
  QCOMPARE(tcode->text(), QStringLiteral("ABCSS"));
  QCOMPARE(tcode->cursorPosition(), 5);
  place_cursor(tcode, 1);
  type_text(tcode, QStringLiteral("ж"));
  QCOMPARE(tcode->text(), QStringLiteral("AЖBCSS"));
  QCOMPARE(tcode->cursorPosition(), 2);
}

void FormTest::seventh_letter_at_the_end_or_the_front() {
  auto window = open_window(Settings{"", "", "ABCDEF", "000001"});
  QLineEdit* tcode = field(*window, "tcode");
  place_cursor(tcode, 6);
  type_checking(tcode, {{'g', "ABCDEF", 6}});
  place_cursor(tcode, 0);
  type_checking(tcode, {{'x', "XABCDE", 1}});
}

void FormTest::header_lines_keep_fifty_characters() {
  const QString fifty = QString(50, QLatin1Char('x'));
  for (const char* name : {"topText", "bottomText"}) {
    auto window = open_window(Settings{"", "", "", "000001"});
    QLineEdit* line = field(*window, name);
    place_cursor(line, 0);
    QTest::keyClicks(line, fifty);
    QCOMPARE(line->text(), fifty);
    type_checking(line, {{'y', qPrintable(fifty), 50}});  // the 51st at the end is dropped
    place_cursor(line, 10);
    type_checking(
        line,
        {{'y', qPrintable(QString(10, QLatin1Char('x')) + QLatin1Char('y') + QString(39, QLatin1Char('x'))),
          11}});
  }
}

void FormTest::number_field_shifts_its_six_digits() {
  struct Edit {
    const char* start;
    int cursor;
    char key;  // a character, or '\b' for Backspace
    const char* shown;
    int cursor_after;
  };
  const Edit edits[] = {
      {"000123", 6, '4', "001234", 6},   // typed at the end
      {"000123", 3, '9', "009123", 3},   // in the middle: still right after the 9
      {"000123", 0, '9', "000123", 0},   // before the first digit: it drops off
      {"000123", 6, '\b', "000012", 6},  // one digit deleted at the end
      {"000123", 4, '\b', "000023", 4},  // ... or in the middle
      {"000123", 6, 'a', "000123", 6},   // letters vanish
      {"123456", 6, 'a', "023456", 6},
  };
  for (const Edit& edit : edits) {
    auto window = open_window(Settings{"", "", "", edit.start});
    QLineEdit* code = field(*window, "code");
    place_cursor(code, edit.cursor);
    if (edit.key == '\b')
      QTest::keyClick(code, Qt::Key_Backspace);
    else
      QTest::keyClick(code, edit.key);
    QCOMPARE(code->text(), QString::fromLatin1(edit.shown));
    QCOMPARE(code->cursorPosition(), edit.cursor_after);
  }
  auto window = open_window(Settings{"", "", "", "000123"});
  QLineEdit* code = field(*window, "code");
  clear_by_keys(code);
  QCOMPARE(code->text(), QStringLiteral("000000"));
}

void FormTest::number_field_applies_its_rule_to_program_writes() {
  auto window = open_window();
  window->set_number("12");
  QCOMPARE(field(*window, "code")->text(), QStringLiteral("000012"));
  QCOMPARE(window->number(), std::string("000012"));
  window->set_number("000053");
  QCOMPARE(field(*window, "code")->text(), QStringLiteral("000053"));
}

void FormTest::page_count_updates_the_count_line() {
  auto window = open_window();
  QLineEdit* pages = field(*window, "numToMake");
  QLabel* count = child<QLabel>(*window, "countLine");
  place_cursor(pages, 1);
  type_checking(pages, {{'2', "12", 2}});
  QCOMPARE(count->text(), QStringLiteral("   624 barcodes will be generated"));
  type_checking(pages, {{'3', "123", 3}});
  QCOMPARE(count->text(), QStringLiteral("   6396 barcodes will be generated"));
  type_checking(pages, {{'4', "123", 3}, {'x', "123", 3}});
  QCOMPARE(count->text(), QStringLiteral("   6396 barcodes will be generated"));

  clear_by_keys(pages);
  QCOMPARE(pages->text(), QString());
  QCOMPARE(count->text(), QStringLiteral("     0 barcodes will be generated"));
  type_checking(pages, {{'a', "", 0}});
  QCOMPARE(count->text(), QStringLiteral("     0 barcodes will be generated"));
  type_checking(pages, {{'0', "0", 1}});  // 0 pages is accepted
  QCOMPARE(count->text(), QStringLiteral("   0 barcodes will be generated"));
}

void FormTest::settings_values_shown_unchanged_until_the_first_edit() {
  auto window = open_window(Settings{"top", "bottom", "abc1", "12"});
  QLineEdit* tcode = field(*window, "tcode");
  QCOMPARE(tcode->text(), QStringLiteral("abc1"));
  QCOMPARE(field(*window, "code")->text(), QStringLiteral("12"));
  place_cursor(tcode, 4);
  type_checking(tcode, {{'d', "ABCD", 4}});
  QCOMPARE(field(*window, "code")->text(), QStringLiteral("12"));  // other fields untouched
}

void FormTest::pasting_passes_through_the_rule() {
  auto window = open_window();
  QLineEdit* tcode = field(*window, "tcode");
  QApplication::clipboard()->setText(QStringLiteral("ab-12 cdefgh"));
  place_cursor(tcode, 0);
  QTest::keyClick(tcode, Qt::Key_V, Qt::ControlModifier);
  QCOMPARE(tcode->text(), QStringLiteral("ABCDEF"));
}

void FormTest::rule_runs_once_per_write() {
  auto window = open_window();
  auto* tcode = qobject_cast<RuledField*>(field(*window, "tcode"));
  QVERIFY(tcode);
  QSignalSpy written(tcode, &RuledField::written);
  place_cursor(tcode, 0);
  QTest::keyClick(tcode, 'a');  // the rule writes A back: still one pass
  QCOMPARE(written.count(), 1);
  QCOMPARE(written.takeFirst().at(0).toString(), QStringLiteral("A"));
  tcode->setText(QStringLiteral("xy"));
  QCOMPARE(written.count(), 1);
  QCOMPARE(tcode->text(), QStringLiteral("XY"));
}

}  // namespace labrivo
