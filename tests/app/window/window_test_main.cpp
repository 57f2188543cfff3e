#include <QApplication>
#include <QTest>

#include "window_tests.hpp"

namespace {

// The offscreen platform cannot pass the window's fixed size on to a window
// manager and says so for every window; that is no fault of the program.
QtMessageHandler default_handler = nullptr;

void quiet_handler(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (message.contains(QLatin1String("does not support propagateSizeHints"))) return;
  default_handler(type, context, message);
}

}  // namespace

int main(int argc, char** argv) {
  default_handler = qInstallMessageHandler(quiet_handler);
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
  return failures == 0 ? 0 : 1;
}
