/*
 * Reads, checks and writes the settings file and computes label numbers as offsets from a start
 * number. Reading runs from getDefaults(), which returns raw lines, through initial_settings(),
 * which assigns them to fields by position, to read_settings(), which refuses a bad letter code.
 * read_stored_settings() puts a check for a missing file in front of that chain. write_settings()
 * must keep the same line order, since the position is all that tells the fields apart.
 */
#include "app/settings.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "app/ini_file.hpp"
#include "app/run_refused.hpp"
#include "app/whole_number.hpp"
#include "core/shown_text.hpp"
#include "writer/file_output.hpp"

namespace labrivo {

namespace fs = std::filesystem;

namespace {

// Strips every trailing CR and LF, so "KRT\r\n" becomes "KRT". Blanks stay, which is why "KRT "
// later fails the letter code check.
std::string without_line_end(std::string line) {
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
  return line;
}

}  // namespace

std::vector<std::string> getDefaults(const fs::path& folder) {
  const fs::path path = folder / kSettingsFileName;
  // exists() follows links, so a link that leads nowhere also yields the built-in values here.
  // read_stored_settings() therefore looks at the link itself before it gets this far.
  if (!fs::exists(path)) return {"", "", "", "000001"};
  const auto cannot_read = [&](const std::string& reason) {
    return std::runtime_error("Cannot read settings file '" + path.string() + "': " + reason);
  };
  if (!fs::is_regular_file(path)) throw cannot_read("not a regular file");
  std::ifstream in(path, std::ios::binary);
  if (!in) throw cannot_read(std::strerror(errno));
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (in.bad()) throw cannot_read(std::strerror(errno));
  // A byte order mark, as some editors write one, is not part of the first header line.
  const auto lines = split_lines(without_byte_order_mark(text));
  return {lines.begin(), lines.end()};
}

Settings initial_settings(const std::vector<std::string>& lines) {
  Settings settings;
  // The order here is the order of the lines in the file and has to match write_settings().
  std::string* const fields[] = {&settings.top_text, &settings.bottom_text, &settings.letter_code,
                                 &settings.number};
  // Stops at the shorter of the two: a short file leaves the remaining fields at their defaults,
  // and extra lines are ignored.
  for (std::size_t k = 0; k < std::size(fields) && k < lines.size(); ++k) {
    *fields[k] = without_line_end(lines[k]);
  }
  return settings;
}

// An empty text passes, because all_of holds for an empty range. The explicit ranges keep the
// answer independent of the locale, which isalpha would not.
bool is_letter_code(std::string_view text) {
  return text.size() <= kMostLetterCodeLetters && std::all_of(text.begin(), text.end(), [](char c) {
           return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
         });
}

std::string letter_code_rule() {
  return "at most " + std::to_string(kMostLetterCodeLetters) + " letters A to Z";
}

std::optional<std::string> letter_code_fault(const Settings& settings) {
  if (is_letter_code(settings.letter_code)) return std::nullopt;
  // Counted from 1 for the reader of the message; it is the third entry of the field list in
  // initial_settings().
  constexpr int kLetterCodeLine = 3;
  return std::string(kSettingsFileName) + ", line " + std::to_string(kLetterCodeLine) +
         ": the letter code must be " + letter_code_rule() + ", not \"" +
         zebrant::shown_text(settings.letter_code) + "\".";
}

Settings read_settings(const fs::path& folder) {
  Settings settings = initial_settings(getDefaults(folder));
  if (const auto fault = letter_code_fault(settings))
    throw RunRefused(*fault + " Correct it there; nothing was made.");
  return settings;
}

Settings read_stored_settings(const fs::path& folder) {
  const fs::path path = folder / kSettingsFileName;
  std::error_code error;
  // Asks about the name itself without following a link, so that a missing file and a link to a
  // missing target get different messages.
  const fs::file_status link = fs::symlink_status(path, error);
  if (!fs::exists(link)) {
    throw RunRefused(std::string(kSettingsFileName) +
                     " is not in this folder: a run without the window takes its header lines, letter "
                     "code and next free number from it. Start the window here once, or write the file; "
                     "nothing was made.");
  }
  if (fs::is_symlink(link) && !fs::exists(fs::status(path, error))) {
    throw RunRefused(std::string(kSettingsFileName) + " is a link to '" +
                     zebrant::shown_text(fs::read_symlink(path, error).string()) +
                     "', which does not exist (a share that is not mounted?). A run without the window "
                     "takes its letter code and next free number from it; nothing was made.");
  }
  return read_settings(folder);
}

// "000041" with offset 9 gives "000050"; "999998" with offset 5 gives "999999". The last result
// looks the same as the true number 999999, so a caller that must not run past the end has to
// check the range itself.
std::string increment_code(std::string_view number_text, long long num) {
  constexpr long long kFirstSevenDigitNumber = 1'000'000;
  if (num < 0) throw std::invalid_argument("Label offset " + std::to_string(num) + " is negative.");
  // Any start or offset from 1000000 on gives a seven-digit sum: cap both there.
  const long long start = read_whole_number(number_text, "Label number", kFirstSevenDigitNumber);
  // With both parts capped at 1000000 the sum stays at or below 2000000 and cannot overflow,
  // however large the offset is.
  const long long sum = start + std::min(num, kFirstSevenDigitNumber);
  if (sum >= kFirstSevenDigitNumber) return "999999";
  std::string digits = std::to_string(sum);
  // The sum is below 1000000 here, so it has at most six digits and the count of zeros cannot wrap
  // around.
  return std::string(6 - digits.size(), '0') + digits;
}

void write_settings(const Settings& settings, const fs::path& folder) {
  // Reading drops one byte order mark at the start of the file; a first header
  // line that itself begins with U+FEFF gets one more in front, so that it
  // reads back whole.
  const std::string mark(settings.top_text.rfind(kByteOrderMark, 0) == 0 ? kByteOrderMark : "");
  const std::string content = mark + settings.top_text + '\n' + settings.bottom_text + '\n' +
                              settings.letter_code + '\n' + settings.number;
  // Synced and renamed over the old file: the next free number must survive a crash.
  zebrant::write_file_atomically((folder / kSettingsFileName).string(), content, /*sync=*/true);
}

}  // namespace labrivo
