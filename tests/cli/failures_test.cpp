// Errors of the library and of the output file: the message on the error
// stream, status 1, no success line and no file left behind.
#include <filesystem>

#include "cli_fixture.hpp"

namespace zebrant::testing {
namespace {

// The message the library gives for a code, to check that it arrives unchanged.
std::string library_message(const std::string& barcode, const std::string& code) {
  try {
    get(barcode, code);
  } catch (const BarcodeError& error) {
    return error.what();
  }
  ADD_FAILURE() << "the library accepted " << barcode << " " << code;
  return "";
}

void expect_failure(const CommandResult& result, const std::string& message_part) {
  EXPECT_EQ(result.exit_code, 1);
  EXPECT_EQ(result.out, "");
  EXPECT_FALSE(result.err.empty());
  EXPECT_FALSE(result.err.starts_with("zebrant")) << result.err;
  EXPECT_NE(result.err.find(message_part), std::string::npos) << result.err;
}

TEST_F(CommandLineTest, RefusedCodesReportTheLibrarysMessage) {
  struct Case {
    std::string barcode;
    std::string code;
  };
  const std::vector<Case> cases = {{"code39", "12_3"}, {"pzn", "1"}, {"ean13", "59012341234AB"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.barcode + " " + c.code);
    const CommandResult result = run_zebrant({"create", c.code, "label", "-b", c.barcode});
    expect_failure(result, "");
    EXPECT_EQ(result.err, library_message(c.barcode, c.code) + "\n");
    EXPECT_EQ(files(), std::vector<std::string>{});
  }
}

TEST_F(CommandLineTest, UnwritableOutputFailsWithoutLeavingAFile) {
  const CommandResult missing_folder = run_zebrant({"create", "12345", "missing/label"});
  expect_failure(missing_folder, here("missing/label.svg"));
  EXPECT_EQ(files(), std::vector<std::string>{});

  // A folder already holds the name the file would get.
  std::filesystem::create_directory("label.svgz");
  const CommandResult taken = run_zebrant({"create", "12345", "label", "-c"});
  expect_failure(taken, here("label.svgz"));
  EXPECT_EQ(files(), std::vector<std::string>{"label.svgz"});
  EXPECT_TRUE(std::filesystem::is_empty("label.svgz"));
}

TEST_F(CommandLineTest, UnwritableStandardOutputIsAFailure) {
  const CommandResult result = run_command({"sh", "-c", "exec \"$0\" list >/dev/full", ZEBRANT_CLI_PATH});
  EXPECT_EQ(result.exit_code, 1);
  EXPECT_EQ(result.err, "Cannot write to standard output.\n");
}

}  // namespace
}  // namespace zebrant::testing
