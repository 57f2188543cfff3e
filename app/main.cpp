// Labrivo's entry point: a run without a window (`--pages N`, `--reprint
// FIRST-LAST`, ...), or the window, which is a program of its own
// ("labrivo-window") started in place of this one: a batch run loads none of
// the toolkit's libraries (Qt's widgets, their fonts, X and OpenGL clients).
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <iostream>

#include "app/batch_run.hpp"
#include "app/calibration_page.hpp"
#include "app/command_line.hpp"
#include "app/numbers_commands.hpp"
#include "app/page_memory.hpp"
#include "app/window_program.hpp"

namespace {

std::atomic<bool> stop_batch{false};

extern "C" void request_stop(int) { stop_batch = true; }

// Without a display the toolkit would abort with a cryptic message.
bool display_available() {
  return std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY") || std::getenv("QT_QPA_PLATFORM");
}

// Replaces this process with the window's program, given the same arguments;
// returns only when that fails.
int run_window(char** argv) {
  if (!display_available()) {
    std::cerr
        << "labrivo: there is no display to show the window on (DISPLAY is not set).\n"
           "Run it from a desktop session, or use 'labrivo --pages N' to make pages without a window.\n";
    return 1;
  }
  const auto program = labrivo::window_program();
  if (!program) {
    std::cerr << "labrivo: the window's program " << labrivo::kWindowProgramName
              << " was not found beside labrivo or in its libexec folder; 'labrivo --pages N' makes pages "
                 "without it.\n";
    return 1;
  }
  ::execv(program->c_str(), argv);
  std::cerr << "labrivo: cannot start the window's program " << program->string() << ": "
            << std::strerror(errno) << "\n";
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  labrivo::use_small_memory_pages();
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
  return run_window(argv);
}
