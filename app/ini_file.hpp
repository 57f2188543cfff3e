// The reading shared by every key=value settings file of Labrivo
// ("labrivo-print.ini", "labrivo-numbers.ini", "labrivo-layout.ini"):
//
//   # a whole-line comment (also "; ...")
//   [section]               optional; entries before any header have none
//   key = value             # a trailing comment: "#" or ";" after a blank
//
// A leading UTF-8 byte order mark is skipped; lines end with LF, CRLF or a
// lone CR; blanks around keys and values are dropped. A key given twice in a
// section is refused. What the keys mean is up to each file's reader.
#pragma once

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace labrivo {

// A settings file that cannot be used; the message names the file and the line
// ("labrivo-print.ini, line 4: ...") or why the file cannot be read.
class IniError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct IniEntry {
  int line;             // from 1
  std::string section;  // "" before the first [section]
  std::string key;
  std::string value;
};

// The entries of `text` in file order, read as the file `file_name` (named in
// messages). Throws IniError.
std::vector<IniEntry> parse_ini(std::string_view text, std::string_view file_name);

// The entries of the file at `path`, nothing when there is no such file.
// Throws IniError when it cannot be read (not a regular file, no permission)
// or does not parse; messages name the file by its name alone.
std::optional<std::vector<IniEntry>> read_ini_file(const std::filesystem::path& path);

// The error for `entry` of the file `file_name`: "<file>, line N: <why>".
IniError ini_error(std::string_view file_name, int line, std::string_view why);

inline constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";  // U+FEFF in UTF-8

// `text` without one leading UTF-8 byte order mark, as some editors write one.
std::string_view without_byte_order_mark(std::string_view text);

// The lines of `text`, each keeping its line end (LF, CRLF or a lone CR).
std::vector<std::string_view> split_lines(std::string_view text);

// A value read as a decimal number without locale ("-1.5", "+2", "66.7");
// nothing for anything else, infinities and "nan" included.
std::optional<double> decimal_value(std::string_view text);

// `value` written as the settings files and their messages write numbers:
// shortest form, a point for the decimals whatever the locale ("66.7", "60").
std::string decimal_text(double value);

}  // namespace labrivo
