/*
 * Turns the bytes of a settings file into entries that carry their line number and section.
 * read_ini_file checks the path and loads the text; parse_ini then works line by line on views
 * into that text and copies out only what an entry keeps. The first problem throws IniError, so a
 * caller gets the entries of the whole file or none. The two number helpers stand apart from the
 * parser and give the same result under any locale.
 */
#include "app/ini_file.hpp"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <system_error>
#include <utility>

#include "core/shown_text.hpp"

namespace labrivo {

namespace fs = std::filesystem;

namespace {

bool blank(char c) { return c == ' ' || c == '\t'; }

// Line ends are stripped along with blanks because split_lines leaves them on each line.
std::string_view trimmed(std::string_view text) {
  while (!text.empty() && (blank(text.front()) || text.front() == '\r' || text.front() == '\n'))
    text.remove_prefix(1);
  while (!text.empty() && (blank(text.back()) || text.back() == '\r' || text.back() == '\n'))
    text.remove_suffix(1);
  return text;
}

// The line up to a comment: "#" or ";" at its start or after a blank.
std::string_view without_comment(std::string_view line) {
  // The blank in front decides: "key = a#1 ;x" is cut to "key = a#1 ". There is no quoting, so a
  // value cannot hold a blank followed by either sign.
  for (std::size_t i = 0; i < line.size(); ++i) {
    if ((line[i] == '#' || line[i] == ';') && (i == 0 || blank(line[i - 1]))) return line.substr(0, i);
  }
  return line;
}

std::string quoted(std::string_view text) { return "\"" + zebrant::shown_text(text) + "\""; }

}  // namespace

std::string_view without_byte_order_mark(std::string_view text) {
  if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
  return text;
}

// The views point into `text`, which must outlive them. A CRLF is consumed as one end, otherwise
// line numbers in messages would run ahead. "a\r\nb" gives two lines; a final line end adds no
// empty line, and empty text gives none.
std::vector<std::string_view> split_lines(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\n' && text[i] != '\r') continue;
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    lines.push_back(text.substr(start, i + 1 - start));
    start = i + 1;
  }
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

IniError ini_error(std::string_view file_name, int line, std::string_view why) {
  return IniError(std::string(file_name) + ", line " + std::to_string(line) + ": " + std::string(why));
}

std::vector<IniEntry> parse_ini(std::string_view text, std::string_view file_name) {
  std::vector<IniEntry> entries;
  // Kept for the whole text, so a key repeated after its section is opened a second time is still
  // refused, while the same key in another section is fine.
  std::set<std::pair<std::string, std::string>> seen;  // (section, key)
  std::string section;
  int number = 0;
  for (const std::string_view raw : split_lines(without_byte_order_mark(text))) {
    // Counted before blank and comment lines are skipped, so messages give the line an editor
    // shows.
    ++number;
    const std::string_view line = trimmed(without_comment(raw));
    if (line.empty()) continue;
    if (line.front() == '[') {
      // A lone "[" fails the first test, so the size() - 2 below cannot wrap. Text after the
      // closing bracket is refused as well.
      if (line.back() != ']' || line.size() == 2)
        throw ini_error(file_name, number, "expected [section], not " + quoted(line));
      section = trimmed(line.substr(1, line.size() - 2));
      continue;
    }
    // Only the first "=" separates: "a=b=c" has the key "a" and the value "b=c". The value may be
    // empty, the key may not.
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos)
      throw ini_error(file_name, number, "expected key=value, not " + quoted(line));
    IniEntry entry{number, section, std::string(trimmed(line.substr(0, equals))),
                   std::string(trimmed(line.substr(equals + 1)))};
    if (entry.key.empty()) throw ini_error(file_name, number, "expected key=value, not " + quoted(line));
    if (!seen.emplace(section, entry.key).second)
      throw ini_error(file_name, number, zebrant::shown_text(entry.key) + " is given twice");
    entries.push_back(std::move(entry));
  }
  return entries;
}

std::optional<std::vector<IniEntry>> read_ini_file(const fs::path& path) {
  const std::string name = path.filename().string();
  std::error_code error;
  const fs::file_status status = fs::status(path, error);
  // Tested before `error`, which can also be set for a missing file; the other order would turn an
  // absent optional file into a failure.
  if (status.type() == fs::file_type::not_found) return std::nullopt;
  if (error) throw IniError("Cannot read " + name + ": " + error.message());
  if (status.type() != fs::file_type::regular) throw IniError("Cannot read " + name + ": it is not a file");
  // Binary mode hands the line ends to split_lines unchanged on every platform.
  std::ifstream file(path, std::ios::binary);
  if (!file) throw IniError("Cannot read " + name + ": " + std::strerror(errno));
  const std::string text{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  if (file.bad()) throw IniError("Cannot read " + name + ": " + std::strerror(errno));
  return parse_ini(text, name);
}

// from_chars takes no leading "+", so it is removed first. It also stops quietly at the first
// character it cannot use, hence the check that it reached the end: "66.7mm" gives nothing. It
// does read "inf" and "nan", which the finite test drops.
std::optional<double> decimal_value(std::string_view text) {
  if (text.starts_with('+')) text.remove_prefix(1);
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
    return std::nullopt;
  return value;
}

std::string decimal_text(double value) {
  std::ostringstream out;
  // A new stream takes the global locale, which might write a decimal comma or group digits. The
  // default precision keeps six significant digits, so 66.70000001 is written as 66.7.
  out.imbue(std::locale::classic());
  out << value;
  return out.str();
}

}  // namespace labrivo
