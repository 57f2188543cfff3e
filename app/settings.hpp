// The settings file "conf.ini" and label numbering.
//
// The file holds four lines: first header line, second header line, letter
// code, next free label number; no line end after the last value. On reading,
// LF, CRLF or a lone CR ends a line; lines after the fourth are ignored.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace labrivo {

inline constexpr const char* kSettingsFileName = "conf.ini";

// The values a form starts with.
struct Settings {
  std::string top_text;
  std::string bottom_text;
  std::string letter_code;
  std::string number = "000001";

  friend bool operator==(const Settings&, const Settings&) = default;
};

// Lines of the settings file in `folder`, each with its line end (`getDefaults`);
// the four built-in values "", "", "", "000001" when there is no file.
std::vector<std::string> getDefaults(const std::filesystem::path& folder = ".");

// The form's initial values from those lines: line k without its line end, or
// the field's fallback when the line is missing.
Settings initial_settings(const std::vector<std::string>& lines);

// A letter code: at most six ASCII letters, either case (the labels carry them
// in upper case); empty for labels of the number alone.
inline constexpr std::size_t kMostLetterCodeLetters = 6;
bool is_letter_code(std::string_view text);
// What a letter code must be, for messages: "at most 6 letters A to Z".
std::string letter_code_rule();

// What is wrong with the letter code of `settings` read from the settings
// file, naming the file, its line and the code as read ("conf.ini, line 3: the
// letter code must be at most 6 letters A to Z, not \"KRT \"."); nothing when
// it is one.
std::optional<std::string> letter_code_fault(const Settings& settings);

// The values a run starts with: the settings file in `folder` read as
// initial_settings(getDefaults(folder)) says. A letter code there that is not
// one (a stray blank, a digit, punctuation, more than six letters) is refused
// with RunRefused, saying letter_code_fault: it would make labels that read
// like another code's. (The window opens with it, marked, to be corrected.)
Settings read_settings(const std::filesystem::path& folder = ".");

// As read_settings, for runs without a window: their labels take the letter
// code and the next free number from the file, so a folder without one (or
// with a link in its place that leads nowhere, a share not mounted) is refused
// with RunRefused naming it, rather than starting from the built-in values.
Settings read_stored_settings(const std::filesystem::path& folder = ".");

// The label number `num` places after `number_text`: six digits with leading
// zeros, "999999" for any sum of seven or more digits. Throws
// std::invalid_argument when `number_text` does not read as a whole number.
std::string increment_code(std::string_view number_text, long long num);

// Writes the four values with no line end after the last. The file is replaced
// whole (temporary file and rename), so it is never left empty or partial.
void write_settings(const Settings& settings, const std::filesystem::path& folder = ".");

}  // namespace labrivo
