// Labrivo's command line: no arguments opens the window, `--pages N` makes N
// pages without a window, `--help` explains both; `--no-verify` with either
// mode saves sheets without reading their labels back.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

namespace labrivo {

// Arguments that make no sense; the program ends with status 2.
class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct Command {
  enum class Mode { window, batch, help };
  Mode mode = Mode::window;
  int pages = 0;       // batch mode only
  bool verify = true;  // read every label back before its sheet is saved
};

// The largest page count, as in the window's page-count field (three digits).
inline constexpr int kMaxPages = 999;

// `arguments` without the program name. Throws UsageError.
Command parse_command_line(const std::vector<std::string>& arguments);

// The text of `labrivo --help`.
std::string help_text();

}  // namespace labrivo
