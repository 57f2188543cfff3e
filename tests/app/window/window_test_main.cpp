#include <QApplication>
#include <QTest>

#include "window_tests.hpp"

namespace {

// The offscreen platform cannot pass the window's fixed size on to a window
// manager and says so for every window; that is no fault of the program.
QtMessageHandler test_handler = nullptr;

void quiet_handler(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (message.contains(QLatin1String("does not support propagateSizeHints"))) return;
  test_handler(type, context, message);
}

}  // namespace

namespace labrivo {

void silence_offscreen_size_warnings() {
  const QtMessageHandler previous = qInstallMessageHandler(quiet_handler);
  if (previous != quiet_handler) test_handler = previous;
}

}  // namespace labrivo

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  int failures = 0;
  {
    labrivo::FormTest form;
    failures += QTest::qExec(&form, argc, argv);
  }
  {
    labrivo::GenerateTest generate;
    failures += QTest::qExec(&generate, argc, argv);
  }
  {
    labrivo::SharedFolderTest shared;
    failures += QTest::qExec(&shared, argc, argv);
  }
  {
    labrivo::LayoutTest layouts;
    failures += QTest::qExec(&layouts, argc, argv);
  }
  return failures == 0 ? 0 : 1;
}
