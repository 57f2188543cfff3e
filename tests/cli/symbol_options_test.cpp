// `zebrant create` with --guard-bars, --addon, --quiet-zone-marks and
// --bearer-bars: what each symbology takes, the errors for the rest, and the
// symbols written read back by zbar.
#include "cli_fixture.hpp"

namespace zebrant::testing {
namespace {

// Checks the options that add to a symbol from three sides. An option the symbology does not take,
// or a bad value for --bearer-bars, is a usage error with status 2. An add-on with bad content
// gets past the command line and is refused with status 1 and a bare message. Accepted
// combinations are written as PNG and read back, the add-on as a symbol of its own.
TEST_F(CommandLineTest, AnOptionTheSymbologyDoesNotTakeIsAUsageErrorNamingBoth) {
  struct Case {
    std::vector<std::string> arguments;
    std::string message;
  };
  // The first case gives no -b and so meets the default, code39. EAN8 is typed in capitals but
  // named in lower case in the message. The last two cases use a barcode that does take the
  // option, so the value is at fault: one is unknown, the other missing.
  const std::vector<Case> cases = {
      {{"create", "12345", "label", "--guard-bars"}, "Option --guard-bars does not apply to barcode code39."},
      {{"create", "5512345", "label", "-b", "EAN8", "--addon", "12"},
       "Option --addon does not apply to barcode ean8."},
      {{"create", "1234567890123", "label", "-b", "gtin", "--guard-bars"},
       "Option --guard-bars does not apply to barcode gtin."},
      {{"create", "590123412345", "label", "-b", "ean13", "--bearer-bars", "frame"},
       "Option --bearer-bars does not apply to barcode ean13."},
      {{"create", "12", "label", "-b", "itf", "--addon", "05"},
       "Option --addon does not apply to barcode itf."},
      {{"create", "03600029145", "label", "-b", "upca", "--quiet-zone-marks"},
       "Option --quiet-zone-marks does not apply to barcode upca."},
      {{"create", "12", "label", "-b", "itf", "--bearer-bars", "box"},
       "Option --bearer-bars takes frame or bars, not 'box'."},
      {{"create", "12", "label", "-b", "itf", "--bearer-bars"},
       "--bearer-bars: 1 required frame|bars missing"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.arguments));
    const CommandResult result = run_zebrant(c.arguments);
    EXPECT_EQ(result.exit_code, 2);
    EXPECT_EQ(result.out, "");
    EXPECT_TRUE(result.err.starts_with("Usage: zebrant create ")) << result.err;
    // The newline in front makes sure that the error starts a line of its own after the usage
    // summary.
    EXPECT_TRUE(result.err.ends_with("\nzebrant: error: " + c.message + "\n")) << result.err;
    EXPECT_EQ(files(), std::vector<std::string>{});
  }
}

TEST_F(CommandLineTest, AnAddonOfTheWrongLengthIsRefusedByTheLibrary) {
  // An empty add-on counts as given and has length 0; it is not treated as absent. "9000x" has an
  // accepted length of 5, so it is the letter that is refused.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"123", "Add-on must have 2 or 5 digits, not 3."},
      {"", "Add-on must have 2 or 5 digits, not 0."},
      {"9000x", "Add-on can only contain numbers."},
  };
  for (const auto& [addon, message] : cases) {
    SCOPED_TRACE(addon);
    const CommandResult result =
        run_zebrant({"create", "978316148410", "book", "-b", "isbn", "--addon", addon});
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_EQ(result.out, "");
    // The whole stream is compared: no usage summary and no program name come with this kind of
    // error.
    EXPECT_EQ(result.err, message + "\n");
    EXPECT_EQ(files(), std::vector<std::string>{});
  }
}

TEST_F(RasterCommandLineTest, DressedSymbolsAreWrittenAndScan) {
  struct Case {
    std::vector<std::string> arguments;
    std::vector<std::string> zbar;  // sorted
  };
  // The codes are given without check digit and read back with it: 5512345 becomes 55123457. zbar
  // reports UPC-A as EAN-13 with a leading 0, so 03600029145 becomes 0036000291452.
  const std::vector<Case> cases = {
      {{"-b", "isbn", "978316148410", "--guard-bars", "--addon", "90000", "--quiet-zone-marks"},
       {"90000", "9783161484100"}},
      {{"-b", "upca", "03600029145", "--guard-bars", "--addon", "12"}, {"0036000291452", "12"}},
      {{"-b", "ean8", "5512345", "--guard-bars", "--quiet-zone-marks"}, {"55123457"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.arguments));
    std::vector<std::string> arguments = {"create", "symbol", "-t", "png"};
    // Inserted right after create, which gives for example: create -b ean8 5512345 --guard-bars
    // --quiet-zone-marks symbol -t png.
    arguments.insert(arguments.begin() + 1, c.arguments.begin(), c.arguments.end());
    // the code comes first among the positionals
    const CommandResult result = run_zebrant(arguments);
    ASSERT_EQ(result.exit_code, 0) << result.err;
    EXPECT_EQ(result.out, "New barcode saved as " + here("symbol.png") + ".\n");
    // zbar leaves two- and five-digit add-ons unread unless they are enabled.
    std::vector<std::string> found = zbar_decode(here("symbol.png"), {"-Sean2.enable", "-Sean5.enable"});
    // Sorted because the order in which zbar reports symbol and add-on is not part of the test.
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, c.zbar);
    // Each case writes the same name; without this a later case could read the file of an earlier
    // one.
    std::filesystem::remove(here("symbol.png"));
  }
  const CommandResult carton =
      run_zebrant({"create", "-b", "itf", "1234567890123", "carton", "--bearer-bars", "frame", "-t", "png"});
  ASSERT_EQ(carton.exit_code, 0) << carton.err;
  // The framed symbol is only checked to be a PNG file, not scanned.
  EXPECT_TRUE(identify(here("carton.png")).starts_with("PNG ")) << carton.err;
}

}  // namespace
}  // namespace zebrant::testing
