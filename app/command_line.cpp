/*
 * Turns the argument list into a Command, or throws a UsageError that says what was wrong.
 * parse_command_line takes out "--no-verify" and gives the rest to parse_mode, which first handles
 * the modes that stand alone and then loops over the options of batch and reprint runs. Small
 * helpers check the values; rules that involve several options wait until the loop is done, so
 * options may come in any order. help_text holds the usage text and shares no data with the
 * parser.
 */
#include "app/command_line.hpp"

#include <algorithm>
#include <iterator>

#include "app/label_number.hpp"
#include "app/label_sheet.hpp"
#include "app/ledger.hpp"
#include "app/settings.hpp"
#include "core/digits.hpp"
#include "core/shown_text.hpp"
#include "core/text_case.hpp"

namespace labrivo {
namespace {

// Used by two checks in parse_mode, one before the arguments are read in order and one after.
constexpr const char* kPdfGoesWith = "--pdf goes with --pages N or --reprint FIRST-LAST";

int page_count(const std::string& text) {
  // The limit of three characters bounds the value at 999 and keeps stoi from overflowing. It
  // counts leading zeros: "007" is 7, but "0007" is refused.
  const bool digits = !text.empty() && text.size() <= 3 && zebrant::all_digits(text);
  if (!digits)
    throw UsageError("the number of pages must be a whole number from 0 to " + std::to_string(kMaxPages) +
                     ", not '" + zebrant::shown_text(text) + "'");
  return std::stoi(text);
}

// A layout's pages may have more cells than the 52-up sheet: the run checks
// the cell against the layout; without a layout it must lie on the sheet.
int cell_number(const std::string& text, int most) {
  // Four digits at most, so stoi cannot overflow. The next test calls stoi only when this one has
  // passed, so text without digits never reaches it.
  const bool digits = !text.empty() && text.size() <= 4 && zebrant::all_digits(text);
  if (!digits || std::stoi(text) < 1 || std::stoi(text) > most)
    throw UsageError("the start slot must be a whole number from 1 to " + std::to_string(most) + ", not '" +
                     zebrant::shown_text(text) + "'");
  return std::stoi(text);
}

void reprint_range(const std::string& text, std::string& first, std::string& last) {
  const std::size_t dash = text.find('-');
  first = text.substr(0, dash);
  // Without a dash `last` must be emptied explicitly: npos + 1 wraps round to 0, and substr(0)
  // would copy the whole text, turning "000101" into a range from that label to itself. With
  // several dashes the split is at the first, and the rest stay in `last`.
  last = dash == std::string::npos ? "" : text.substr(dash + 1);
  if (!is_reprint_range(first, last))
    throw UsageError(
        "the labels to reprint must be two six-digit numbers FIRST-LAST, the first not above "
        "the last, not '" +
        zebrant::shown_text(text) + "'");
}

std::string letter_code(const std::string& text) {
  if (!is_letter_code(text))
    throw UsageError("the letter code must be " + letter_code_rule() + ", not '" + zebrant::shown_text(text) +
                     "'");
  // Upper-casing comes after the check, so an error message quotes the code as it was typed.
  return zebrant::ascii_upper(text);
}

// Expects the list without "--no-verify", which would otherwise count as a further argument or be
// refused as unknown. An empty list returns a Command with its default values.
Command parse_mode(const std::vector<std::string>& arguments) {
  Command command;
  if (arguments.empty()) return command;
  const auto given = [&](const auto& is_it) {
    return std::any_of(arguments.begin(), arguments.end(), is_it);
  };
  const auto mode_option = [](const std::string& a) {
    // rfind with position 0 looks only at the start of the string, which makes it a prefix test.
    return a == "--pages" || a.rfind("--pages=", 0) == 0 || a == "--reprint" || a.rfind("--reprint=", 0) == 0;
  };
  // Runs ahead of the modes that stand alone, so "--help --pdf" is told what --pdf goes with
  // rather than that --help takes no further arguments. It looks at the raw arguments and cannot
  // tell an option from another option's value.
  if (given([](const std::string& a) { return a == "--pdf"; }) && !given(mode_option))
    throw UsageError(kPdfGoesWith);
  // The modes that stand alone are recognised only as the first argument. In "--pages 1 --help"
  // the last word reaches the loop below and is refused as unknown.
  if (arguments.front() == "--calibration-pdf") {
    if (arguments.size() > 1) throw UsageError("--calibration-pdf takes no further arguments");
    command.mode = Command::Mode::calibration_pdf;
    return command;
  }
  // The numbers database's own commands stand alone.
  if (arguments.front() == "--init-database" || arguments.front() == "--numbers") {
    if (arguments.size() > 1) throw UsageError(arguments.front() + " takes no further arguments");
    command.mode = arguments.front() == "--numbers" ? Command::Mode::numbers : Command::Mode::init_database;
    return command;
  }
  if (arguments.front() == "--import-ledger") {
    if (arguments.size() > 2) throw UsageError("--import-ledger takes at most one file");
    command.mode = Command::Mode::import_ledger;
    command.ledger_file = arguments.size() == 2 ? arguments[1] : kLedgerFileName;
    return command;
  }
  if (arguments.front() == "--help" || arguments.front() == "-h") {
    if (arguments.size() > 1) throw UsageError("--help takes no further arguments");
    command.mode = Command::Mode::help;
    return command;
  }
  std::optional<int> pages;
  // Kept as text until the loop is done, because the highest cell allowed depends on whether
  // --layout is given, and that may come later.
  std::optional<std::string> start_slot;
  std::optional<std::string> range;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    // "--option value" or "--option=value".
    const auto value_of = [&](const std::string& option,
                              const std::string& needs) -> std::optional<std::string> {
      // The following argument is taken whatever it looks like: "--pages --pdf" hands "--pdf" to
      // page_count, which refuses it. Moving `i` on here makes the loop step over the value.
      if (argument == option) {
        if (i + 1 >= arguments.size()) throw UsageError(option + " needs " + needs);
        return arguments[++i];
      }
      // "--pages=" yields an empty value rather than none, so the option still counts as given and
      // its own check has to refuse the empty text.
      if (argument.rfind(option + "=", 0) == 0) return argument.substr(option.size() + 1);
      return std::nullopt;
    };
    // Has to be called before the slot is filled. Since it also runs before the value is checked,
    // "--pages 1 --pages x" is reported as given twice, not as a bad number.
    const auto once = [&](const auto& slot, const std::string& option) {
      if (slot) throw UsageError(option + " is given twice");
    };
    // value_of moves `i` only when the name matches exactly, so the tests that fail on the way
    // down this chain leave the position alone.
    if (auto value = value_of("--pages", "the number of pages")) {
      once(pages, "--pages");
      pages = page_count(*value);
    } else if (auto value = value_of("--start-slot", "the cell number")) {
      once(start_slot, "--start-slot");
      start_slot = *value;
    } else if (auto value = value_of("--layout", "a layout's name or file")) {
      once(command.layout, "--layout");
      // An empty name can come from "--layout=" or from an empty argument after "--layout".
      if (value->empty()) throw UsageError("--layout needs a layout's name or file");
      command.layout = *value;
    } else if (auto value = value_of("--reprint", "the labels, FIRST-LAST")) {
      once(range, "--reprint");
      range = *value;
    } else if (auto value = value_of("--code", "the letter code")) {
      once(command.letter_code, "--code");
      command.letter_code = letter_code(*value);
    } else if (argument == "--pdf") {
      if (command.pdf) throw UsageError("--pdf is given twice");
      command.pdf = true;
    } else if (argument.rfind("-", 0) == 0) {
      // Reached only when no option above matched. Words that start with a dash are reported as
      // unknown and other words as unexpected, so a stray file name gets a fitting message.
      throw UsageError("unknown argument '" + zebrant::shown_text(argument) + "'");
    } else {
      throw UsageError("unexpected argument '" + zebrant::shown_text(argument) + "'");
    }
  }
  if (pages && range) throw UsageError("--pages and --reprint cannot be combined");
  // The early --pdf check can be satisfied by a word that turns out to be a value. In "--pdf
  // --layout --pages" the loop takes "--pages" as the layout's name, so no mode is set and this
  // line refuses the command.
  if (command.pdf && !pages && !range) throw UsageError(kPdfGoesWith);
  if (!pages && !range) throw UsageError("--start-slot and --code need --pages or --reprint");
  // Exactly one of `pages` and `range` is set from here on, which is what allows the last branch
  // to dereference `range` without a test.
  if (command.letter_code && !range) throw UsageError("--code works only with --reprint");
  // 9999 is the largest number that cell_number's four digits can hold, so with --layout the
  // parser sets no tighter bound. "--start-slot 60" passes with a layout named and is refused
  // without one. When the option is absent the run starts at cell 1.
  command.start_slot = start_slot ? cell_number(*start_slot, command.layout ? 9999 : kLabelsPerSheet) : 1;
  if (pages) {
    command.mode = Command::Mode::batch;
    command.pages = *pages;
  } else {
    command.mode = Command::Mode::reprint;
    // The range is checked only now, so a forbidden combination of options is reported before a
    // malformed range. Both ends stay strings, which preserves their leading zeros.
    reprint_range(*range, command.first, command.last);
  }
  return command;
}

}  // namespace

Command parse_command_line(const std::vector<std::string>& arguments) {
  // "--no-verify" goes with any mode, in any place.
  std::vector<std::string> others;
  std::copy_if(arguments.begin(), arguments.end(), std::back_inserter(others),
               [](const std::string& argument) { return argument != "--no-verify"; });
  Command command = parse_mode(others);
  // Equal sizes mean nothing was filtered out, so checking stays on; giving "--no-verify" more
  // than once has the same effect as giving it once. This must follow parse_mode, which returns a
  // Command of its own.
  command.verify = others.size() == arguments.size();
  return command;
}

// The text is one string literal, so its numbers, file names and layout names are typed in by
// hand. A change to a limit, an option or a default elsewhere needs the same change here.
std::string help_text() {
  return "Usage: labrivo [--pages N [--pdf] [--start-slot K] [--layout NAME|FILE] |\n"
         "               --reprint FIRST-LAST [--code XYZ] [--pdf] [--start-slot K]\n"
         "                         [--layout NAME|FILE] |\n"
         "               --calibration-pdf | --help] [--no-verify]\n"
         "       labrivo --init-database | --numbers | --import-ledger [FILE]\n"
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
         "  --start-slot K      Starts the first sheet at cell K (1 to 52, counted row by\n"
         "                      row from the top left) and leaves the cells before it\n"
         "                      empty, for a sheet whose first labels were used.\n"
         "  labrivo --reprint FIRST-LAST\n"
         "                      Makes the labels FIRST to LAST (six-digit numbers) again,\n"
         "                      with the header lines and letter code of conf.ini, as\n"
         "                      \"<code><first>-<last> reprint barcodes.png\". Only issued\n"
         "                      labels can be reprinted; conf.ini does not change.\n"
         "  --code XYZ          With --reprint: the letter code of the labels to reprint.\n"
         "  labrivo --pages N --pdf\n"
         "                      Also saves the run's pages as one PDF at true size,\n"
         "                      \"<code><first>-<last> barcodes.pdf\", on the paper and\n"
         "                      with the printer correction of labrivo-print.ini.\n"
         "  labrivo --reprint FIRST-LAST --pdf\n"
         "                      Likewise for a reprint: \"<code><first>-<last> reprint\n"
         "                      barcodes.pdf\".\n"
         "  --layout NAME|FILE  Makes the pages of another label stock: sheet-52 (the\n"
         "                      default), letter-30, a4-65, roll-50x25 (a thermal roll:\n"
         "                      also \"<code><first>-<last> labels.zpl\" for the printer),\n"
         "                      or a layout file (see labrivo(1)). Without it a folder's\n"
         "                      labrivo-layout.ini is used when there is one.\n"
         "  labrivo --calibration-pdf\n"
         "                      Saves labrivo-calibration.pdf: millimetre rulers and\n"
         "                      cross marks to print and measure (see labrivo(1)).\n"
         "  labrivo --help      Shows this text.\n"
         "\n"
         "Shared numbers: with database=CONNECTION in labrivo-numbers.ini (or the\n"
         "environment variable LABRIVO_DATABASE) the label numbers come from a\n"
         "PostgreSQL database that several workstations share; each page's numbers are\n"
         "reserved there before it is drawn. Passwords go in ~/.pgpass, not the file.\n"
         "  labrivo --init-database\n"
         "                      Creates or upgrades the tables in that database.\n"
         "  labrivo --numbers   Shows where numbers come from, the next free number of each\n"
         "                      letter code and the ranges \"reserved, not printed\".\n"
         "  labrivo --import-ledger [FILE]\n"
         "                      Copies a folder's ledger (labels-issued.csv by default)\n"
         "                      into the database, refusing ranges it already holds.\n"
         "\n"
         "Before a page is saved, every label on it is read back by a barcode decoder\n"
         "from the page image and must read as its code and number; a label that does\n"
         "not fails the run and the page is not saved. --no-verify saves pages without\n"
         "that check (the window has a checkbox for it).\n"
         "\n"
         "Every mode works in the current folder: conf.ini is read and written there, and\n"
         "every page is saved there as \"<code><first>-<last> barcodes.png\".\n"
         "\n"
         "One run at a time: a run holds the lock file labrivo.lock, and another run in\n"
         "the same folder is refused (status 1) until it has finished. Every saved sheet\n"
         "is recorded in labels-issued.csv (time,user,host,letter_code,first,last,file,\n"
         "kind); a run never starts below the number after the highest label listed there\n"
         "as issued, whatever conf.ini says, and says so when it moves on.\n";
}

}  // namespace labrivo
