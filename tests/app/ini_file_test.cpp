// The key=value settings files: what a hand-written file may hold, the lines a
// broken file is refused at, and every INI example of the documentation read
// as it is written there.
#include "app/ini_file.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "app/numbers_source.hpp"
#include "app/print_calibration.hpp"
#include "support/expect_error.hpp"
#include "support/tools.hpp"

namespace labrivo {
namespace {

namespace fs = std::filesystem;
using zebrant::testing::expect_error;
using zebrant::testing::read_file;
using zebrant::testing::TempDir;
using zebrant::testing::write_file;

// The entries as "line [section] key=value" lines.
std::string listed(const std::vector<IniEntry>& entries) {
  std::string out;
  for (const IniEntry& entry : entries) {
    out += std::to_string(entry.line) + " [" + entry.section + "] " + entry.key + "=" + entry.value + "\n";
  }
  return out;
}

TEST(IniFile, ReadsCommentsMarksLineEndsAndSections) {
  const struct {
    const char* text;
    const char* entries;
  } cases[] = {
      {"paper=a4               # letter or a4\n", "1 [] paper=a4\n"},
      {"paper = a4 ; the office printer\r\n", "1 [] paper=a4\n"},
      {"\xEF\xBB\xBFpaper=a4", "1 [] paper=a4\n"},  // a byte order mark
      {"# whole line\n  ; indented\n\n\tkey\t=\tvalue\t#\n", "4 [] key=value\n"},
      {"a=1\rb=2\r\nc=3\n", "1 [] a=1\n2 [] b=2\n3 [] c=3\n"},  // CR, CRLF and LF
      {"url=x#y;z\nempty=\nsum = a = b\n",                      // no blank before: part of the value
       "1 [] url=x#y;z\n2 [] empty=\n3 [] sum=a = b\n"},
      {"key=1\n[ first ]\nkey=2\n[second] # two\nkey=3\n", "1 [] key=1\n3 [first] key=2\n5 [second] key=3\n"},
      {"", ""},
      {"\xEF\xBB\xBF", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(listed(parse_ini(c.text, "x.ini")), c.entries) << c.text;
}

// The text quoted in a message has already lost its comment, so "paper a4 # no equals" appears as
// "paper a4", and control bytes are written out as \x01. Only one byte order mark is dropped; a
// second stays part of the line. A key must be unique within a section even when the heading is
// repeated, while the test above accepts the same key in different sections.
TEST(IniFile, RefusesBrokenLinesNamingFileAndLine) {
  const struct {
    const char* text;
    const char* message;
  } cases[] = {
      {"# note\npaper a4 # no equals", "x.ini, line 2: expected key=value, not \"paper a4\""},
      {"=a4", "x.ini, line 1: expected key=value, not \"=a4\""},
      {"[open\n", "x.ini, line 1: expected [section], not \"[open\""},
      {"[]\n", "x.ini, line 1: expected [section], not \"[]\""},
      {"a=1\n\na = 2 # again", "x.ini, line 3: a is given twice"},
      {"[s]\na=1\n[s]\na=2", "x.ini, line 4: a is given twice"},
      {"\xEF\xBB\xBF\xEF\xBB\xBFkey", "x.ini, line 1: expected key=value, not \"\xEF\xBB\xBFkey\""},
      {"ke\x01y\x1B", "x.ini, line 1: expected key=value, not \"ke\\x01y\\x1B\""},
  };
  for (const auto& c : cases) {
    expect_error<IniError>([&] { parse_ini(c.text, "x.ini"); }, c.message);
  }
}

TEST(IniFile, AFileIsReadWhenItExistsAndIsAFile) {
  TempDir folder;
  // Absence is an empty optional, not an error; the refusals below are for something that exists
  // but cannot be used.
  EXPECT_EQ(read_ini_file(folder.file("none.ini")), std::nullopt);
  write_file(folder.file("ok.ini"), "\xEF\xBB\xBFkey=value # note\n");
  EXPECT_EQ(listed(read_ini_file(folder.file("ok.ini")).value()), "1 [] key=value\n");
  write_file(folder.file("bad.ini"), "key");
  expect_error<IniError>([&] { read_ini_file(folder.file("bad.ini")); },
                         "bad.ini, line 1: expected key=value, not \"key\"");
  fs::create_directory(folder.file("dir.ini"));
  expect_error<IniError>([&] { read_ini_file(folder.file("dir.ini")); },
                         "Cannot read dir.ini: it is not a file");
  if (::geteuid() != 0) {  // root reads files whatever their mode
    ::chmod(folder.file("ok.ini").c_str(), 0);
    expect_error<IniError>([&] { read_ini_file(folder.file("ok.ini")); },
                           "Cannot read ok.ini: Permission denied");
  }
}

// Every ```ini block of the README and docs/*.md, with the file it shows: the
// last "labrivo-<name>.ini" named before it.
struct DocumentedExample {
  std::string where;
  // Stays empty when no such name comes before the block; the example is then still checked as
  // plain INI.
  std::string file;
  std::string text;
};

std::vector<DocumentedExample> documented_examples() {
  std::vector<fs::path> pages{fs::path(LABRIVO_SOURCE_DIR) / "README.md"};
  for (const auto& item : fs::directory_iterator(fs::path(LABRIVO_SOURCE_DIR) / "docs"))
    if (item.path().extension() == ".md") pages.push_back(item.path());
  // The match is lazy so that it ends at the nearest closing fence instead of running on to the
  // last one in the page, and [\s\S] is used because a dot does not match line breaks.
  const std::regex block(R"(\n```ini\n([\s\S]*?)```)");
  const std::regex file_name(R"(labrivo-[a-z-]+\.ini)");
  std::vector<DocumentedExample> examples;
  for (const fs::path& page : pages) {
    // The regex iterators point into this string, so it must be a named variable that outlives
    // them; the same holds for the copy in before.
    const std::string text = read_file(page.string());
    for (auto match = std::sregex_iterator(text.begin(), text.end(), block); match != std::sregex_iterator();
         ++match) {
      // Cutting the text at the match keeps names inside or after the block from counting.
      const std::string before = text.substr(0, match->position());
      std::string named;
      // Each hit overwrites the one before, so the nearest name above the block remains.
      for (auto name = std::sregex_iterator(before.begin(), before.end(), file_name);
           name != std::sregex_iterator(); ++name)
        named = name->str();
      examples.push_back({page.filename().string() + " at byte " + std::to_string(match->position()), named,
                          (*match)[1].str()});
    }
  }
  return examples;
}

TEST(IniFile, EveryDocumentedExampleIsReadAsWritten) {
  // The reader of each file whose examples the documentation shows.
  const std::map<std::string, std::function<void(const std::string&)>> readers = {
      {kCalibrationFileName, [](const std::string& text) { parse_calibration(text); }},
      {kNumbersConfigFileName,
       [](const std::string& text) {
         EXPECT_FALSE(database_in_numbers_file(parse_ini(text, kNumbersConfigFileName)).conninfo.empty())
             << text;
       }},
  };
  int calibration_examples = 0;
  for (const DocumentedExample& example : documented_examples()) {
    SCOPED_TRACE(example.where + " (" + example.file + ")");
    // Errors are caught per example, so one broken block is reported with its text and the rest
    // are still checked.
    try {
      parse_ini(example.text, example.file);
      // A file without a reader here gets only the syntax check of parse_ini.
      if (const auto reader = readers.find(example.file); reader != readers.end())
        reader->second(example.text);
    } catch (const IniError& error) {
      ADD_FAILURE() << error.what() << "\n" << example.text;
    }
    // Adds 0 or 1, outside the try, so that a broken calibration example is not also reported as
    // missing.
    calibration_examples += example.file == kCalibrationFileName;
  }
  // Without this floor, a changed fence style or file name could leave nothing to check and the
  // test would still pass.
  EXPECT_GE(calibration_examples, 1) << "the documentation no longer shows a labrivo-print.ini";
}

}  // namespace
}  // namespace labrivo
