// Opening the window and driving its widgets the way a user does.
#pragma once

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include <QApplication>
#include <QTimer>

#include <functional>
#include <memory>

#include "app/settings.hpp"
#include "app/window/labrivo_window.hpp"
#include "writer/image.hpp"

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

}  // namespace labrivo::testing
