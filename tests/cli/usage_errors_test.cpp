// Usage errors: the usage summary, then "<program>: error: <message>" on the
// error stream, status 2, nothing on standard output and no file written.
#include <filesystem>

#include "cli_fixture.hpp"

namespace zebrant::testing {
namespace {

// Feeds wrong command lines to the program and checks how it refuses them. Most tests are tables
// of UsageCase handed to expect_usage_errors, which holds the rules common to all: status, silence
// on standard output, the summary first, the message last, no file. The tables that need image
// types run under RasterCommandLineTest, and a separate test covers builds without them. The last
// test checks the program name itself, so it runs the program under another name and compares the
// output directly.
struct UsageCase {
  std::vector<std::string> arguments;
  std::string usage;  // how the usage summary begins
  std::string message;
};

// The folder must be empty when this is called, since any file in it fails the check at the end.
// The expectations do not stop the loop, so one wrong case does not hide the others.
void expect_usage_errors(const std::vector<UsageCase>& cases) {
  for (const UsageCase& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.arguments));
    const CommandResult result = run_zebrant(c.arguments);
    EXPECT_EQ(result.exit_code, 2);
    EXPECT_EQ(result.out, "");
    EXPECT_TRUE(result.err.starts_with(c.usage)) << result.err;
    // Together with the check of the beginning this fixes both ends of the stream and leaves the
    // body of the summary open.
    EXPECT_TRUE(result.err.ends_with("\nzebrant: error: " + c.message + "\n")) << result.err;
    EXPECT_EQ(files(), std::vector<std::string>{});
  }
}

TEST_F(CommandLineTest, UsageErrorsEndWithStatusTwoAndWriteNothing) {
  // The summary shows how far parsing came: with no action or an unknown one it is the general
  // summary, after a known action it is that action's own. A barcode name is put in lower case
  // before it is reported, so NoPe appears as nope. Both "out/" and the empty string are outputs
  // without a file name.
  const std::vector<UsageCase> cases = {
      {{}, "Usage: zebrant ", "You need to tell me what to do."},
      {{"draw", "12345"}, "Usage: zebrant ", "Unknown action draw. Choose create, batch, list or serve."},
      {{"--colour", "red", "list"}, "Usage: zebrant ", "Unrecognised arguments: --colour red."},
      {{"create", "12345", "label", "-b", "NoPe"},
       "Usage: zebrant create ",
       "Unknown barcode nope. Try list action for available barcodes."},
      {{"create", "12345"}, "Usage: zebrant create ", "output is required"},
      {{"create", "12345", "label", "--text"}, "Usage: zebrant create ", "--text: 1 required TEXT missing"},
      {{"create", "12345", "label", "extra"}, "Usage: zebrant create ", "Unrecognised arguments: extra."},
      {{"create", "12345", "out/"},
       "Usage: zebrant create ",
       "Output 'out/' names no file, give one, e. g. mybarcode."},
      {{"create", "12345", ""},
       "Usage: zebrant create ",
       "Output '' names no file, give one, e. g. mybarcode."},
      {{"list", "now"}, "Usage: zebrant list", "Unrecognised arguments: now."},
  };
  expect_usage_errors(cases);
}

TEST_F(RasterCommandLineTest, UnknownTypeIsReportedBeforeAnUnknownBarcode) {
  // The second case has both faults and must report the type alone, which fixes the order of the
  // two checks. Types are reported in capitals, unlike barcode names. jpg is not accepted for
  // jpeg, and svgz is no type: compression is asked for with -c.
  const std::vector<UsageCase> cases = {
      {{"create", "12345", "label", "-t", "jpg"},
       "Usage: zebrant create ",
       "Unknown type JPG. Try list action for available types."},
      {{"create", "12345", "label", "-t", "Jpg", "-b", "nope"},
       "Usage: zebrant create ",
       "Unknown type JPG. Try list action for available types."},
      {{"create", "12345", "label", "--type", "svgz"},
       "Usage: zebrant create ",
       "Unknown type SVGZ. Try list action for available types."},
  };
  expect_usage_errors(cases);
}

TEST_F(RasterCommandLineTest, WriterOptionsOutOfRangeAreUsageErrors) {
  // The beginnings of the messages are shared; each case adds the value exactly as typed, in
  // quotes.
  const std::string width = "--module-width takes a length in mm greater than 0, not ";
  const std::string height = "--module-height takes a length in mm greater than 0, not ";
  const std::string dpi = "--dpi takes a whole number of dots per inch from 1 to 2400, not ";
  const std::string dpi_without_image = "--dpi applies to image output only; give an image type with -t.";
  // Several values look like numbers but must not pass: "0,25" has a comma, 1e999 is beyond the
  // range of a double, and nan and inf are no lengths. 0 and 2401 lie just outside the range of
  // --dpi. Without -t the output is svg, so --dpi is refused there as it is for an explicit SVG.
  // 250 is within 1 to 2400 but is no resolution that zpl output takes.
  const std::vector<UsageCase> cases = {
      {{"create", "12345", "label", "--module-width", "0"}, "Usage: zebrant create ", width + "'0'."},
      {{"create", "12345", "label", "--module-width=-0.2"}, "Usage: zebrant create ", width + "'-0.2'."},
      {{"create", "12345", "label", "--module-width", "0,25"}, "Usage: zebrant create ", width + "'0,25'."},
      {{"create", "12345", "label", "--module-width", "1e999"}, "Usage: zebrant create ", width + "'1e999'."},
      {{"create", "12345", "label", "-t", "png", "--module-height", "abc"},
       "Usage: zebrant create ",
       height + "'abc'."},
      {{"create", "12345", "label", "--module-height", "nan"}, "Usage: zebrant create ", height + "'nan'."},
      {{"create", "12345", "label", "--module-height", "inf"}, "Usage: zebrant create ", height + "'inf'."},
      {{"create", "12345", "label", "-t", "png", "--dpi", "2401"}, "Usage: zebrant create ", dpi + "'2401'."},
      {{"create", "12345", "label", "-t", "png", "--dpi", "0"}, "Usage: zebrant create ", dpi + "'0'."},
      {{"create", "12345", "label", "-t", "png", "--dpi=-300"}, "Usage: zebrant create ", dpi + "'-300'."},
      {{"create", "12345", "label", "-t", "png", "--dpi", "300.5"},
       "Usage: zebrant create ",
       dpi + "'300.5'."},
      {{"create", "12345", "label", "-t", "png", "--dpi", "many"}, "Usage: zebrant create ", dpi + "'many'."},
      {{"create", "12345", "label", "--dpi", "300"}, "Usage: zebrant create ", dpi_without_image},
      {{"create", "12345", "label", "--dpi", "300", "-t", "SVG"},
       "Usage: zebrant create ",
       dpi_without_image},
      {{"create", "12345", "label", "--dpi"}, "Usage: zebrant create ", "--dpi: 1 required N missing"},
      {{"create", "12345", "label", "-t", "zpl", "--dpi", "250"},
       "Usage: zebrant create ",
       "--dpi takes 203, 300 or 600 for zpl output, the printer's resolution, not '250'."},
  };
  expect_usage_errors(cases);
}

TEST_F(CommandLineTest, ImageTypesAreRefusedWithoutRasterOutput) {
  // The reverse of the raster tests: this one runs only where they cannot.
  if (raster_output_available()) GTEST_SKIP() << "this build has raster output";
  // A type the build lacks gets the same message as a misspelled one.
  expect_usage_errors({{{"create", "12345", "label", "-t", "png"},
                        "Usage: zebrant create ",
                        "Unknown type PNG. Try list action for available types."}});
}

TEST_F(CommandLineTest, VersionAndErrorsNameTheProgramAsInvoked) {
  // The short and the long option must print the same line.
  EXPECT_EQ(run_zebrant({"-v"}).out, "zebrant 0.10.0\n");
  const CommandResult version = run_zebrant({"--version"});
  EXPECT_EQ(version.exit_code, 0);
  EXPECT_EQ(version.out, "zebrant 0.10.0\n");

  // The link leads to the same program, so a name other than zebrant in the output can only come
  // from how it was called. The link also leaves a file in the folder, and the helper above
  // expects an empty folder and the name zebrant, so it cannot be used here.
  std::filesystem::create_symlink(ZEBRANT_CLI_PATH, "barcodes");
  const CommandResult renamed = run_command({here("barcodes"), "-v"});
  EXPECT_EQ(renamed.exit_code, 0);
  EXPECT_EQ(renamed.out, "barcodes 0.10.0\n");
  const CommandResult no_action = run_command({here("barcodes")});
  EXPECT_EQ(no_action.exit_code, 2);
  // The name must change in both places, in the usage summary and in front of the error.
  EXPECT_TRUE(no_action.err.starts_with("Usage: barcodes ")) << no_action.err;
  EXPECT_TRUE(no_action.err.ends_with("\nbarcodes: error: You need to tell me what to do.\n"))
      << no_action.err;
}

}  // namespace
}  // namespace zebrant::testing
