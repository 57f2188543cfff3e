// Opening the window and driving its widgets the way a user does.
#pragma once

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include <QApplication>
#include <QTimer>

#include <functional>
#include <memory>

#include "app/settings.hpp"
#include "app/window/labrivo_window.hpp"
#include "support/tools.hpp"
#include "writer/image.hpp"
#include "writer/image_files.hpp"

namespace labrivo::testing {

inline std::unique_ptr<Labrivo> open_window(const Settings& settings = {}) {
  auto window = std::make_unique<Labrivo>(settings);
  window->show();
  if (!QTest::qWaitForWindowExposed(window.get())) qWarning("the window was not exposed");
  return window;
}

template <typename Widget>
Widget* child(const Labrivo& window, const char* name) {
  auto* widget = window.findChild<Widget*>(QString::fromLatin1(name));
  if (!widget) qFatal("no widget named %s", name);
  return widget;
}

inline QLineEdit* field(const Labrivo& window, const char* name) { return child<QLineEdit>(window, name); }

// Puts the cursor of `field` at `position`, as a click there would.
inline void place_cursor(QLineEdit* field, int position) {
  field->setFocus();
  field->deselect();
  field->setCursorPosition(position);
}

// One key press that types `text` (any script) into the focused field.
inline void type_text(QLineEdit* field, const QString& text) {
  QTest::sendKeyEvent(QTest::KeyAction::Click, field, Qt::Key_unknown, text, Qt::NoModifier);
}

// Selects everything and deletes it, as Ctrl+A then Backspace do.
inline void clear_by_keys(QLineEdit* field) {
  field->setFocus();
  QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(field, Qt::Key_Backspace);
}

// Answers the next modal dialog of type `Dialog` that opens (a question the
// run asks) with `answer`, from inside the dialog's own event loop.
template <typename Dialog>
void answer_next_dialog(QObject* owner, std::function<void(Dialog*)> answer) {
  auto* poll = new QTimer(owner);
  poll->setInterval(10);
  QObject::connect(poll, &QTimer::timeout, poll, [poll, answer] {
    auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
    if (!dialog) return;
    poll->stop();
    poll->deleteLater();
    answer(dialog);
  });
  poll->start();
}

// The first and last dark column of row `y`, or {-1, -1}.
inline std::pair<int, int> dark_span(const zebrant::Image& image, int y) {
  std::pair<int, int> span{-1, -1};
  for (int x = 0; x < image.width(); ++x) {
    const zebrant::Rgba p = image.pixel(x, y);
    if (p.r + p.g + p.b >= 3 * 128) continue;
    if (span.first < 0) span.first = x;
    span.second = x;
  }
  return span;
}

// Prints the window's last run offscreen into the PDF file `pdf` through
// QPrinter and rasterises its first page by pdftoppm at 300 dpi into
// `png_stem`.png. Returns pdfinfo's report of the PDF; "" when printing or
// rasterising failed.
inline std::string print_last_run_to(Labrivo& window, const std::string& pdf, const std::string& png_stem) {
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(QString::fromStdString(pdf));
  if (!window.print_last_run(printer)) return "";
  const auto raster =
      zebrant::testing::run_command({"pdftoppm", "-r", "300", "-png", "-singlefile", pdf, png_stem});
  if (raster.exit_code != 0) return "";
  return zebrant::testing::run_command({"pdfinfo", pdf}).out;
}

// Whether row `printed_row` of the printed page's raster holds the bars of
// row `page_row` of the saved page, `dx` pixels to the right, to within 1.5
// pixels at both ends.
inline bool bars_moved_by(const std::string& page_png, int page_row, const std::string& printed_png,
                          int printed_row, double dx) {
  const auto [first, last] = dark_span(zebrant::read_png(page_png), page_row);
  const auto [printed_first, printed_last] = dark_span(zebrant::read_png(printed_png), printed_row);
  return std::abs(printed_first - (dx + first)) <= 1.5 && std::abs(printed_last - (dx + last)) <= 1.5;
}

}  // namespace labrivo::testing
