// Errors of the library and of the output file: the message on the error
// stream, status 1, no success line and no file left behind.
#include <filesystem>
#include <regex>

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

// ABC123 in Code 39 with its check character is 143 modules wide, plus 2.5 mm
// of quiet zone on each side: at 100 mm modules 14,305 mm, at 10^300 mm
// 1.43e302 mm (1.689e303 pixels at 300 dpi).
TEST_F(CommandLineTest, SizesNoReaderCouldUseAreRefusedWithoutAFile) {
  struct Case {
    const char* type;
    const char* module_width;
    std::string message;
  };
  const std::string pdf =
      " mm cannot be written as PDF: each side must be from 3 to 14400 points (1.06 to 5080 mm).\n";
  const std::string eps =
      " mm cannot be written as EPS: each side must be from 1 to 14400 points (0.35 to 5080 mm).\n";
  const std::vector<Case> cases = {
      {"pdf", "100", "A page of 14305.1 x 23.7639" + pdf},
      {"pdf", "1e300", "A page of 1.43e+302 x 23.7639" + pdf},
      {"eps", "100", "A page of 14305.1 x 23.7639" + eps},
      {"eps", "1e300", "A page of 1.43e+302 x 23.7639" + eps},
      {"svg", "100",
       "A page of 14305 x 23 mm cannot be written as SVG: each side must be from 0.001 to 5080 mm.\n"},
      {"svg", "1e300", "A canvas side of 1.43e+302 pixels is too large to render.\n"},
      {"png", "1e300", "A canvas side of 1.688976377952756e+303 pixels is too large to render.\n"},
  };
  for (const Case& c : cases) {
    if (std::string_view(c.type) != "svg" && !raster_output_available()) continue;
    SCOPED_TRACE(std::string(c.type) + " " + c.module_width);
    const CommandResult result =
        run_zebrant({"create", "ABC123", "huge", "--module-width", c.module_width, "-t", c.type});
    expect_failure(result, "");
    EXPECT_EQ(result.err, c.message);
    EXPECT_EQ(files(), std::vector<std::string>{});
  }
  // 35 mm modules make a page of 5010 mm, just within: poppler reads it.
  ASSERT_EQ(run_zebrant({"create", "ABC123", "wide", "--module-width", "35", "-t", "pdf"}).exit_code, 0);
  const CommandResult info = run_command({"pdfinfo", "wide.pdf"});
  EXPECT_EQ(info.exit_code, 0) << info.err;
  // 5010 mm are 14201.6 points; cairo rounds the page box to tenths.
  EXPECT_TRUE(std::regex_search(info.out, std::regex("Page size: +14201\\.[5-9]\\d* x 67\\.36\\d* pts")))
      << info.out;
}

TEST_F(CommandLineTest, UnwritableStandardOutputIsAFailure) {
  const CommandResult result = run_command({"sh", "-c", "exec \"$0\" list >/dev/full", ZEBRANT_CLI_PATH});
  EXPECT_EQ(result.exit_code, 1);
  EXPECT_EQ(result.err, "Cannot write to standard output.\n");
}

}  // namespace
}  // namespace zebrant::testing
