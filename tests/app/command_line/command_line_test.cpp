// Labrivo's command line: parsing, and the program run as a subprocess.
#include "app/command_line.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "support/tools.hpp"

namespace labrivo {
namespace {

using zebrant::testing::file_names_in;
using zebrant::testing::read_file;
using zebrant::testing::run_command;
using zebrant::testing::ScopedWorkingDirectory;
using zebrant::testing::TempDir;
using zebrant::testing::write_file;

TEST(CommandLine, ChoosesTheMode) {
  EXPECT_EQ(parse_command_line({}).mode, Command::Mode::window);
  EXPECT_EQ(parse_command_line({"--help"}).mode, Command::Mode::help);
  EXPECT_EQ(parse_command_line({"-h"}).mode, Command::Mode::help);
  // A value may follow its option as the next argument or after an equals sign; both spellings
  // must give the same command.
  for (const auto& arguments : std::vector<std::vector<std::string>>{{"--pages", "3"}, {"--pages=3"}}) {
    const Command command = parse_command_line(arguments);
    EXPECT_EQ(command.mode, Command::Mode::batch);
    EXPECT_EQ(command.pages, 3);
  }
  // Both ends of the accepted range; 1000 and -1, just outside it, are among the refused cases
  // further down.
  EXPECT_EQ(parse_command_line({"--pages", "0"}).pages, 0);
  EXPECT_EQ(parse_command_line({"--pages", "999"}).pages, 999);
}

TEST(CommandLine, NoVerifyGoesWithEitherModeInAnyPlace) {
  EXPECT_TRUE(parse_command_line({}).verify);
  EXPECT_TRUE(parse_command_line({"--pages", "2"}).verify);
  // Without --pages the mode stays window and the page count 0; the flag must change neither,
  // wherever it stands.
  const struct {
    std::vector<std::string> arguments;
    Command::Mode mode;
    int pages;
  } cases[] = {
      {{"--no-verify"}, Command::Mode::window, 0},
      {{"--no-verify", "--pages", "2"}, Command::Mode::batch, 2},
      {{"--pages", "2", "--no-verify"}, Command::Mode::batch, 2},
      {{"--pages=4", "--no-verify"}, Command::Mode::batch, 4},
  };
  for (const auto& c : cases) {
    const Command command = parse_command_line(c.arguments);
    EXPECT_EQ(command.mode, c.mode);
    EXPECT_EQ(command.pages, c.pages);
    EXPECT_FALSE(command.verify);
  }
  // An option standing where the number belongs is not taken as the number: the message says that
  // the number is absent, not that '--no-verify' is a bad one. The value -1, in contrast, is read
  // as a number and refused for its range.
  try {
    parse_command_line({"--pages", "--no-verify"});
    // Without this line the test would pass if no exception were thrown, since the check on the
    // message runs only in the handler.
    ADD_FAILURE() << "accepted --pages without a number";
  } catch (const UsageError& error) {
    EXPECT_STREQ(error.what(), "--pages needs the number of pages");
  }
}

TEST(CommandLine, ReprintAndStartSlot) {
  Command command = parse_command_line({"--pages", "2", "--start-slot", "17"});
  EXPECT_EQ(command.mode, Command::Mode::batch);
  EXPECT_EQ(command.pages, 2);
  EXPECT_EQ(command.start_slot, 17);
  // When --start-slot is not given, printing begins at the first cell, so the default is 1 and not
  // 0.
  EXPECT_EQ(parse_command_line({"--pages=1"}).start_slot, 1);

  // The two numbers are kept as text with their leading zeros, which is why they are compared with
  // strings.
  command = parse_command_line({"--reprint", "000053-000104"});
  EXPECT_EQ(command.mode, Command::Mode::reprint);
  EXPECT_EQ(command.first, "000053");
  EXPECT_EQ(command.last, "000104");
  // An absent --code stays distinguishable from a given one: the field is empty rather than
  // holding an empty string.
  EXPECT_EQ(command.letter_code, std::nullopt);
  // The options may come before the mode they belong to, so whether they fit together can be
  // judged only after all arguments are read. This line also covers a lower-case code, which is
  // raised to capitals, the last cell, 52, and a range of a single label, whose first and last
  // numbers are equal.
  command = parse_command_line({"--code=abc", "--start-slot=52", "--reprint=000007-000007"});
  EXPECT_EQ(command.mode, Command::Mode::reprint);
  EXPECT_EQ(command.letter_code, "ABC");
  EXPECT_EQ(command.start_slot, 52);
  EXPECT_EQ(command.first, "000007");
  EXPECT_EQ(command.last, "000007");
}

TEST(CommandLine, RefusesWhatMakesNoSense) {
  // Messages are compared whole, so a change of wording must be made here too. The code with a
  // zero byte is built with an explicit length of 3; as a plain literal it would end at that byte
  // and become the valid code "A". Bytes that cannot be shown as they are appear in the messages
  // as \x and two hexadecimal digits.
  const struct {
    std::vector<std::string> arguments;
    const char* message;
  } cases[] = {
      {{"--pages"}, "--pages needs the number of pages"},
      {{"--pages", "1000"}, "the number of pages must be a whole number from 0 to 999, not '1000'"},
      {{"--pages", "-1"}, "the number of pages must be a whole number from 0 to 999, not '-1'"},
      {{"--pages", "2x"}, "the number of pages must be a whole number from 0 to 999, not '2x'"},
      {{"--pages="}, "the number of pages must be a whole number from 0 to 999, not ''"},
      {{"--pages", "2", "3"}, "unexpected argument '3'"},
      {{"--help", "me"}, "--help takes no further arguments"},
      {{"--page", "2"}, "unknown argument '--page'"},
      {{"--pages", "1", "--pages", "2"}, "--pages is given twice"},
      {{"--pages", "1", "--start-slot", "0"}, "the start slot must be a whole number from 1 to 52, not '0'"},
      {{"--pages", "1", "--start-slot", "53"},
       "the start slot must be a whole number from 1 to 52, not '53'"},
      {{"--pages", "1", "--start-slot"}, "--start-slot needs the cell number"},
      {{"--start-slot", "3"}, "--start-slot and --code need --pages or --reprint"},
      {{"--pages", "1", "--reprint", "000001-000002"}, "--pages and --reprint cannot be combined"},
      {{"--pages", "1", "--code", "ABC"}, "--code works only with --reprint"},
      {{"--reprint", "1-52"},
       "the labels to reprint must be two six-digit numbers FIRST-LAST, the first not above the last, not "
       "'1-52'"},
      {{"--reprint", "000052-000001"},
       "the labels to reprint must be two six-digit numbers FIRST-LAST, the first not above the last, not "
       "'000052-000001'"},
      {{"--reprint", "000001"},
       "the labels to reprint must be two six-digit numbers FIRST-LAST, the first not above the last, not "
       "'000001'"},
      {{"--reprint", "000001-000002", "--code", "AB1"},
       "the letter code must be at most 6 letters A to Z, not 'AB1'"},
      {{"--reprint", "000001-000002", "--code", std::string("A\0B", 3)},
       "the letter code must be at most 6 letters A to Z, not 'A\\x00B'"},
      {{"--pages", "1", "\xFF\n"}, "unexpected argument '\\xFF\\x0A'"},
      {{"--pdf"}, "--pdf goes with --pages N or --reprint FIRST-LAST"},
      {{"--pdf", "--start-slot", "2"}, "--pdf goes with --pages N or --reprint FIRST-LAST"},
      {{"--calibration-pdf", "--pages", "1"}, "--calibration-pdf takes no further arguments"},
  };
  // Only UsageError is caught: another type of exception leaves the loop and fails the test at
  // that case.
  for (const auto& c : cases) {
    try {
      parse_command_line(c.arguments);
      ADD_FAILURE() << "accepted " << c.arguments.front();
    } catch (const UsageError& error) {
      EXPECT_STREQ(error.what(), c.message);
    }
  }
}

TEST(LabrivoProgram, HelpExplainsEveryMode) {
  const auto result = run_command({LABRIVO_PATH, "--help"});
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(result.out, help_text());
  // The comparison with help_text() shows only that the program prints that text; these fragments
  // check what the text itself says. A fragment with a line break in it also fixes where the line
  // is wrapped.
  for (const char* fact :
       {"Usage: labrivo [--pages N [--pdf] [--start-slot K] [--layout NAME|FILE] |\n",
        "--calibration-pdf | --help] [--no-verify]\n", "labrivo --pages N", "(0 to 999)", "Opens the window",
        "conf.ini", "\"<code><first>-<last> barcodes.png\"", "1 after an error",
        "labrivo --reprint FIRST-LAST", "(1 to 52, counted row by\n", "labrivo.lock",
        "labels-issued.csv (time,user,host,letter_code,first,last,file,\nkind)", "labrivo --pages N --pdf",
        "--no-verify saves pages"})
    EXPECT_NE(result.out.find(fact), std::string::npos) << fact;
}

TEST(LabrivoProgram, UsageErrorEndsWithStatusTwo) {
  // A usage error gives status 2, apart from the 1 that a failed or interrupted run gives, so that
  // a calling script can tell them apart.
  const auto result = run_command({LABRIVO_PATH, "--pages", "many"});
  EXPECT_EQ(result.exit_code, 2);
  EXPECT_EQ(result.err,
            "labrivo: the number of pages must be a whole number from 0 to 999, not 'many'\n"
            "Try 'labrivo --help'.\n");
}

TEST(LabrivoBatchMode, MakesThePagesAndStoresTheNextNumber) {
  TempDir folder;
  // The lines are the two header lines, the letter code and the next free number. This file has CR
  // LF line ends, while the one written back has LF only and no line end after the number.
  write_file(folder.file("conf.ini"), "A\r\nB\r\nXYZ\r\n000100");
  // The program looks for conf.ini and saves its sheets in the current folder. This object is
  // declared after the temporary folder and so is destroyed before it.
  ScopedWorkingDirectory in_folder(folder.path());
  const auto result = run_command({LABRIVO_PATH, "--pages", "1"});
  EXPECT_EQ(result.exit_code, 0) << result.err;
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err,
            "labrivo: page 1 of 1: 52 labels\n"
            "labrivo: 1 page made; 52 of 52 labels verified; the next free number is 000152\n");
  // A page holds 52 labels: starting at 100 it ends at 151, and 152 is the number stored for the
  // next run.
  EXPECT_TRUE(std::filesystem::exists(folder.file("XYZ000100-000151 barcodes.png")));
  EXPECT_EQ(read_file(folder.file("conf.ini")), "A\nB\nXYZ\n000152");
}

TEST(LabrivoBatchMode, NoVerifyMakesThePagesWithoutReadingThemBack) {
  TempDir folder;
  write_file(folder.file("conf.ini"), "A\nB\nXYZ\n000100");
  ScopedWorkingDirectory in_folder(folder.path());
  const auto result = run_command({LABRIVO_PATH, "--pages", "1", "--no-verify"});
  EXPECT_EQ(result.exit_code, 0) << result.err;
  // Progress is reported as usual and the number still moves on by 52; only the count of verified
  // labels gives way to a remark that nothing was read back.
  EXPECT_EQ(result.err,
            "labrivo: page 1 of 1: 52 labels\n"
            "labrivo: 1 page made; labels not read back (verification is off); the next free number is "
            "000152\n");
  EXPECT_TRUE(std::filesystem::exists(folder.file("XYZ000100-000151 barcodes.png")));
}

// A settings file without lines gives every field its fallback. (A folder
// without one is refused: see run_faults_test.cpp.)
TEST(LabrivoBatchMode, ZeroPagesWithAnEmptySettingsFileWritesTheBuiltInValues) {
  TempDir folder;
  write_file(folder.file("conf.ini"), "");
  ScopedWorkingDirectory in_folder(folder.path());
  const auto result = run_command({LABRIVO_PATH, "--pages=0"});
  EXPECT_EQ(result.exit_code, 0) << result.err;
  EXPECT_EQ(result.err, "labrivo: 0 pages made; 0 of 0 labels verified; the next free number is 000001\n");
  // The file is written even though no page was made: three empty lines for the headers and the
  // letter code, then the first number, with no line end after it.
  EXPECT_EQ(read_file(folder.file("conf.ini")), "\n\n\n000001");
}

// The letter code of conf.ini, edited by hand, is checked as --code is: one
// that could print labels that read like another code's makes nothing.
TEST(LabrivoBatchMode, ALetterCodeThatIsNotOneMakesNothing) {
  // Blanks around the code are not trimmed away but refused, as is a seventh letter. Valid UTF-8
  // such as C3 89 is shown unchanged, while control bytes are shown as hexadecimal escapes. The
  // literal is split after \x89 because a hexadecimal escape takes in every hex digit that
  // follows, and the C of "CO" is one.
  const struct {
    const char* code;
    const char* shown;
  } cases[] = {
      {" KRT", " KRT"},
      {"KRT ", "KRT "},
      {"KR1", "KR1"},
      {"K-T", "K-T"},
      {"ABCDEFG", "ABCDEFG"},
      {"\xC3\x89"
       "CO",
       "\xC3\x89"
       "CO"},
      {"K\tT\x1B", "K\\x09T\\x1B"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    TempDir folder;
    const std::string settings = std::string("Top\nBottom\n") + c.code + "\n000001";
    write_file(folder.file("conf.ini"), settings);
    ScopedWorkingDirectory in_folder(folder.path());
    // A reprint without --code takes its letter code from the same line of the file, so both modes
    // must stop with the same message.
    for (const auto& arguments : std::vector<std::vector<std::string>>{
             {LABRIVO_PATH, "--pages", "1"}, {LABRIVO_PATH, "--reprint", "000001-000001"}}) {
      const auto result = run_command(arguments);
      EXPECT_EQ(result.exit_code, 1);
      EXPECT_EQ(result.err,
                std::string("labrivo: conf.ini, line 3: the letter code must be at most 6 letters A to "
                            "Z, not \"") +
                    c.shown + "\". Correct it there; nothing was made.\n");
    }
    // The folder must hold no sheet, label log or lock file after the two refused runs.
    EXPECT_EQ(file_names_in(folder.path()), std::set<std::string>{"conf.ini"});
    // The settings stay byte for byte as they were, so the faulty line is still there to be
    // corrected.
    EXPECT_EQ(read_file(folder.file("conf.ini")), settings);
  }
}

// Ctrl+C ends the run after the current label; the sheets saved before it keep
// their numbers, so the stored number follows the last of them.
TEST(LabrivoBatchMode, InterruptStopsAfterTheSavedPagesAndStoresTheNumberAfterThem) {
  TempDir folder;
  write_file(folder.file("conf.ini"), "A\nB\nINT\n000001");
  ScopedWorkingDirectory in_folder(folder.path());
  // Interrupted once the first sheet is saved (files appear whole, by renaming).
  const std::string script =
      std::string("\"$0\" --pages 20 2>err.txt & run=$!\n") +
      "while [ ! -e 'INT000001-000052 barcodes.png' ] && kill -0 $run; do sleep 0.02; done\n"
      "kill -INT $run; wait $run; echo $?";
  // The argument after the script becomes its $0, which passes the program's path without pasting
  // it into the shell text. In the script kill -0 sends no signal but tests whether the process
  // still exists, so the wait also ends if the program stops early. A shell without job control
  // starts background commands with SIGINT ignored, so the program has to set a handler of its
  // own. The echoed status, 1, is that of the program.
  const auto result = run_command({"sh", "-c", script, LABRIVO_PATH});
  EXPECT_EQ(result.out, "1\n");

  // How many sheets are finished before the signal takes effect depends on timing, so they are
  // counted and the expected number is worked out from the count.
  int sheets = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
    sheets += entry.path().filename().string().ends_with(" barcodes.png");
  ASSERT_GE(sheets, 1);
  // With all 20 sheets there the run would have ended by itself and the test would show nothing
  // about interruption.
  ASSERT_LT(sheets, 20) << "the run was not stopped";
  // With 3 sheets saved the labels run to 156, so the stored number must be 000157.
  std::string next = std::to_string(52 * sheets + 1);
  // At most 19 sheets get this far, giving 989 at the highest, so the unsigned subtraction cannot
  // wrap around.
  next.insert(0, 6 - next.size(), '0');
  EXPECT_EQ(read_file(folder.file("conf.ini")), "A\nB\nINT\n" + next);
  // The script sends the program's error output to this file, so it is not in result.err.
  const std::string err = read_file(folder.file("err.txt"));
  // Searched for rather than compared whole, because the progress lines before it vary with the
  // number of pages.
  EXPECT_NE(
      err.find("labrivo: stopped; the page in progress was not saved; the pages before it were, and the "
               "next free number is " +
               next + "\n"),
      std::string::npos)
      << err;
}

}  // namespace
}  // namespace labrivo
