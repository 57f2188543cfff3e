// Labrivo's command line: no arguments opens the window, `--pages N` makes N
// pages without a window, `--reprint FIRST-LAST` makes issued labels again,
// `--help` explains them; `--no-verify` with any mode saves sheets without
// reading their labels back.
#pragma once

#include <optional>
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
  enum class Mode { window, batch, reprint, help, calibration_pdf, init_database, numbers, import_ledger };
  Mode mode = Mode::window;
  int pages = 0;                           // batch mode only
  int start_slot = 1;                      // batch and reprint: the first sheet's first cell, 1 to 52
  std::string first;                       // reprint: six digits
  std::string last;                        // reprint: six digits, not below first
  std::optional<std::string> letter_code;  // reprint: instead of the stored one
  bool pdf = false;                        // batch and reprint: also the run's true-size PDF
  std::optional<std::string> layout;       // batch and reprint: a built-in layout's name or a layout file
  bool verify = true;                      // read every label back before its sheet is saved
  std::string ledger_file;                 // import_ledger: the ledger to copy into the database
};

// The largest page count, as in the window's page-count field (three digits).
inline constexpr int kMaxPages = 999;

// `arguments` without the program name. Throws UsageError.
Command parse_command_line(const std::vector<std::string>& arguments);

// The text of `labrivo --help`.
std::string help_text();

}  // namespace labrivo
