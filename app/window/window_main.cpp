// The window's program, "labrivo-window": started by labrivo in place of
// itself (exec) when no batch mode is asked for, so that a batch run never
// loads the toolkit's libraries.
#include <QApplication>
#include <QMessageBox>

#include <exception>
#include <iostream>

#include "app/command_line.hpp"
#include "app/settings.hpp"
#include "app/window/labrivo_window.hpp"
#include "core/error_message.hpp"

int main(int argc, char** argv) {
  bool verify = true;
  try {
    verify = labrivo::parse_command_line(std::vector<std::string>(argv + 1, argv + argc)).verify;
  } catch (const labrivo::UsageError& error) {
    std::cerr << "labrivo: " << error.what() << "\nTry 'labrivo --help'." << std::endl;
    return 2;
  }
  QApplication application(argc, argv);
  labrivo::Settings settings;
  try {
    // A letter code that is not one opens the window too, marked there to be corrected.
    settings = labrivo::initial_settings(labrivo::getDefaults());
  } catch (const std::exception& error) {
    std::cerr << "labrivo: " << zebrant::message_of(error) << std::endl;
    QMessageBox::critical(nullptr, QStringLiteral("Labrivo"),
                          QString::fromStdString(zebrant::message_of(error)));
    return 1;
  }
  labrivo::Labrivo window(settings);
  window.set_verify_labels(verify);
  window.show();
  window.take_numbers_source();
  return application.exec();
}
