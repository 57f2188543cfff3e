// Labrivo's command line: parsing, and the program run as a subprocess.
#include "app/command_line.hpp"

#include <gtest/gtest.h>

#include "support/tools.hpp"

namespace labrivo {
namespace {

using zebrant::testing::run_command;

TEST(CommandLine, ChoosesTheMode) {
  EXPECT_EQ(parse_command_line({}).mode, Command::Mode::window);
  EXPECT_EQ(parse_command_line({"--help"}).mode, Command::Mode::help);
  EXPECT_EQ(parse_command_line({"-h"}).mode, Command::Mode::help);
  for (const auto& arguments : std::vector<std::vector<std::string>>{{"--pages", "3"}, {"--pages=3"}}) {
    const Command command = parse_command_line(arguments);
    EXPECT_EQ(command.mode, Command::Mode::batch);
    EXPECT_EQ(command.pages, 3);
  }
  EXPECT_EQ(parse_command_line({"--pages", "0"}).pages, 0);
  EXPECT_EQ(parse_command_line({"--pages", "999"}).pages, 999);
}

TEST(CommandLine, RefusesWhatMakesNoSense) {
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
  };
  for (const auto& c : cases) {
    try {
      parse_command_line(c.arguments);
      ADD_FAILURE() << "accepted " << c.arguments.front();
    } catch (const UsageError& error) {
      EXPECT_STREQ(error.what(), c.message);
    }
  }
}

TEST(LabrivoProgram, HelpExplainsBothModes) {
  const auto result = run_command({LABRIVO_PATH, "--help"});
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(result.out, help_text());
  EXPECT_NE(result.out.find("labrivo --pages N"), std::string::npos);
  EXPECT_NE(result.out.find("Opens the window"), std::string::npos);
}

TEST(LabrivoProgram, UsageErrorEndsWithStatusTwo) {
  const auto result = run_command({LABRIVO_PATH, "--pages", "many"});
  EXPECT_EQ(result.exit_code, 2);
  EXPECT_EQ(result.err,
            "labrivo: the number of pages must be a whole number from 0 to 999, not 'many'\n"
            "Try 'labrivo --help'.\n");
}

}  // namespace
}  // namespace labrivo
