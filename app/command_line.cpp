#include "app/command_line.hpp"

#include <algorithm>
#include <iterator>

#include "core/digits.hpp"

namespace labrivo {
namespace {

int page_count(const std::string& text) {
  const bool digits = !text.empty() && text.size() <= 3 && zebrant::all_digits(text);
  if (!digits)
    throw UsageError("the number of pages must be a whole number from 0 to " + std::to_string(kMaxPages) +
                     ", not '" + text + "'");
  return std::stoi(text);
}

Command parse_mode(const std::vector<std::string>& arguments) {
  if (arguments.empty()) return {};
  const std::string& option = arguments.front();
  if (option == "--help" || option == "-h") {
    if (arguments.size() > 1) throw UsageError("--help takes no further arguments");
    return {Command::Mode::help, 0};
  }
  const std::string pages_prefix = "--pages=";
  if (option.rfind(pages_prefix, 0) == 0) {
    if (arguments.size() > 1) throw UsageError("unexpected argument '" + arguments[1] + "'");
    return {Command::Mode::batch, page_count(option.substr(pages_prefix.size()))};
  }
  if (option == "--pages") {
    if (arguments.size() < 2) throw UsageError("--pages needs the number of pages");
    if (arguments.size() > 2) throw UsageError("unexpected argument '" + arguments[2] + "'");
    return {Command::Mode::batch, page_count(arguments[1])};
  }
  throw UsageError("unknown argument '" + option + "'");
}

}  // namespace

Command parse_command_line(const std::vector<std::string>& arguments) {
  // "--no-verify" goes with any mode, in any place.
  std::vector<std::string> others;
  std::copy_if(arguments.begin(), arguments.end(), std::back_inserter(others),
               [](const std::string& argument) { return argument != "--no-verify"; });
  Command command = parse_mode(others);
  command.verify = others.size() == arguments.size();
  return command;
}

std::string help_text() {
  return "Usage: labrivo [--pages N] [--no-verify] | --help\n"
         "\n"
         "Labrivo makes pages of 52 numbered Code 39 specimen labels.\n"
         "\n"
         "  labrivo             Opens the window. Fill in the two header lines, the\n"
         "                      herbarium code, the next label number and the number of\n"
         "                      pages, then press Generate.\n"
         "  labrivo --pages N   Makes N pages (0 to 999) without a window, with the values\n"
         "                      stored in conf.ini, and stores the next free number there\n"
         "                      as a window run does. Progress goes to standard error;\n"
         "                      the exit status is 0, or 1 after an error or after\n"
         "                      Ctrl+C, which stops the run after the current label.\n"
         "  labrivo --help      Shows this text.\n"
         "\n"
         "Before a page is saved, every label on it is read back by a barcode decoder\n"
         "from the page image and must read as its code and number; a label that does\n"
         "not fails the run and the page is not saved. --no-verify saves pages without\n"
         "that check (the window has a checkbox for it).\n"
         "\n"
         "Both modes work in the current folder: conf.ini is read and written there, and\n"
         "every page is saved there as \"<code><first>-<last> barcodes.png\".\n";
}

}  // namespace labrivo
