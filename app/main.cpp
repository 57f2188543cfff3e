// Labrivo's entry point: the window, or a run without one (`--pages N`,
// `--reprint FIRST-LAST`).
#include <QApplication>
#include <QMessageBox>

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <exception>
#include <iostream>

#include "app/batch_run.hpp"
#include "app/calibration_page.hpp"
#include "app/command_line.hpp"
#include "app/numbers_commands.hpp"
#include "app/settings.hpp"
#include "app/window/labrivo_window.hpp"
#include "core/error_message.hpp"

namespace {

std::atomic<bool> stop_batch{false};

extern "C" void request_stop(int) { stop_batch = true; }

// Without a display the toolkit would abort with a cryptic message.
bool display_available() {
  return std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY") || std::getenv("QT_QPA_PLATFORM");
}

int run_window(int argc, char** argv, bool verify) {
  if (!display_available()) {
    std::cerr
        << "labrivo: there is no display to show the window on (DISPLAY is not set).\n"
           "Run it from a desktop session, or use 'labrivo --pages N' to make pages without a window.\n";
    return 1;
  }
  QApplication application(argc, argv);
  labrivo::Settings settings;
  try {
    settings = labrivo::read_settings();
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

}  // namespace

int main(int argc, char** argv) {
  labrivo::Command command;
  try {
    command = labrivo::parse_command_line(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const labrivo::UsageError& error) {
    std::cerr << "labrivo: " << error.what() << "\nTry 'labrivo --help'." << std::endl;
    return 2;
  }
  switch (command.mode) {
    case labrivo::Command::Mode::help:
      std::cout << labrivo::help_text();
      return 0;
    case labrivo::Command::Mode::batch:
    case labrivo::Command::Mode::reprint:
      // Ctrl+C ends the run after the current label rather than mid-file.
      std::signal(SIGINT, request_stop);
      std::signal(SIGTERM, request_stop);
      return labrivo::run_batch(command, std::cerr, stop_batch);
    case labrivo::Command::Mode::calibration_pdf:
      return labrivo::save_calibration_pdf(std::cerr);
    case labrivo::Command::Mode::init_database:
      return labrivo::init_database_command(std::cout, std::cerr);
    case labrivo::Command::Mode::numbers:
      return labrivo::numbers_command(std::cout, std::cerr);
    case labrivo::Command::Mode::import_ledger:
      return labrivo::import_ledger_command(command.ledger_file, std::cout, std::cerr);
    case labrivo::Command::Mode::window:
      break;
  }
  return run_window(argc, argv, command.verify);
}
