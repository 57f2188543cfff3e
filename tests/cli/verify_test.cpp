// `create --verify`: the barcode is read back before it is written; what does
// not read back is never written.
#include "cli_fixture.hpp"
#include "writer/image_decoder.hpp"

namespace zebrant::testing {
namespace {

class VerifyTest : public CommandLineTest {
 protected:
  void SetUp() override {
    if (!decoder_available()) GTEST_SKIP() << "this build has no decoder";
  }
};

struct Verified {
  std::string barcode;
  std::string code;
  std::string zbar;  // what zbar reads from the PNG written, worked out by hand
};

// One code per symbology the decoder reads, at the defaults.
const std::vector<Verified> kVerified = {
    {"code39", "HERB000123", "HERB000123W"},          {"pzn", "123456", "PZN-1234562"},
    {"code128", "Zebrant 0.10", "Zebrant 0.10"},      {"gs1_128", "0112345678901231", "0112345678901231"},
    {"ean13", "590123412345", "5901234123457"},       {"ean", "590123412345", "5901234123457"},
    {"jan", "490123456789", "4901234567894"},         {"ean8", "1234567", "12345670"},
    {"upca", "03600029145", "0036000291452"},         {"upc", "03600029145", "0036000291452"},
    {"isbn13", "978-3-16-148410-0", "9783161484100"}, {"isbn", "978-3-16-148410-0", "9783161484100"},
    {"gs1", "978-3-16-148410-0", "9783161484100"},    {"isbn10", "3-12-517154-7", "9783125171541"},
    {"issn", "0317-8471", "9770317847001"},           {"itf", "12345678", "12345678"},
};

TEST_F(VerifyTest, EverySymbologyTheDecoderReadsPassesAtTheDefaults) {
  for (const Verified& v : kVerified) {
    SCOPED_TRACE(v.barcode + " " + v.code);
    for (const char* type : {"png", "svg"}) {
      const std::string name = v.barcode + "-" + type;
      const CommandResult result =
          run_zebrant({"create", "--verify", "-b", v.barcode, v.code, name, "-t", type});
      EXPECT_EQ(result.exit_code, 0) << result.err;
      EXPECT_EQ(result.out, "New barcode saved as " + here(name + "." + type) + ".\n");
    }
    EXPECT_EQ(zbar_decode(here(v.barcode + "-png.png")), std::vector<std::string>{v.zbar});
  }
}

// Raster types are read from the image drawn, the others through the raster
// writer: every type passes, and each file is the one made without --verify.
TEST_F(VerifyTest, EveryOutputTypePassesAndWritesTheUsualFile) {
  for (const char* type : {"svg", "bmp", "gif", "jpeg", "msp", "pcx", "png", "tiff", "xbm"}) {
    SCOPED_TRACE(type);
    const CommandResult verified = run_zebrant({"create", "--verify", "HERB000123", "verified", "-t", type});
    EXPECT_EQ(verified.exit_code, 0) << verified.err;
    const CommandResult plain = run_zebrant({"create", "HERB000123", "plain", "-t", type});
    ASSERT_EQ(plain.exit_code, 0) << plain.err;
    EXPECT_EQ(read_file(here(std::string("verified.") + type)),
              read_file(here(std::string("plain.") + type)));
  }
  const CommandResult compressed = run_zebrant({"create", "--verify", "-c", "HERB000123", "packed"});
  EXPECT_EQ(compressed.exit_code, 0) << compressed.err;
  EXPECT_TRUE(std::filesystem::exists(here("packed.svgz")));
}

// Interleaved 2 of 5 shorter than six digits is too short for the decoder
// (and for zbar without a setting): it does not read back, and no file is made.
TEST_F(VerifyTest, ASymbolThatDoesNotReadBackFailsAndLeavesNoFile) {
  for (const char* type : {"png", "svg"}) {
    SCOPED_TRACE(type);
    const CommandResult result =
        run_zebrant({"create", "--verify", "-b", "itf", "1234", "short", "-t", type});
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "The barcode does not read back: nothing was read.\n");
    EXPECT_EQ(files(), std::vector<std::string>{});
  }
}

// Modules of 0.02 mm are a quarter of a dot at 300 dpi: the bars are too thin
// to read in PNG, and in SVG read through the raster writer at the same width.
// At 0.25 mm the same code reads back.
TEST_F(VerifyTest, ASymbolTooThinForItsResolutionFailsAndLeavesNoFile) {
  for (const char* type : {"png", "svg"}) {
    SCOPED_TRACE(type);
    const CommandResult result =
        run_zebrant({"create", "--verify", "--module-width", "0.02", "HERB000123", "thin", "-t", type});
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "The barcode does not read back: nothing was read.\n");
    EXPECT_EQ(files(), std::vector<std::string>{});
  }
  const CommandResult wide =
      run_zebrant({"create", "--verify", "--module-width", "0.25", "HERB000123", "wide", "-t", "png"});
  EXPECT_EQ(wide.exit_code, 0) << wide.err;
  EXPECT_EQ(zbar_decode(here("wide.png")), std::vector<std::string>{"HERB000123W"});
}

TEST_F(VerifyTest, ASymbologyTheDecoderCannotReadIsAUsageError) {
  for (const auto& [given, name] : {std::pair{"ean14", "ean14"}, {"gtin", "gtin"}, {"EAN14", "ean14"}}) {
    SCOPED_TRACE(given);
    const CommandResult result = run_zebrant({"create", "--verify", "-b", given, "1234567890123", "case"});
    EXPECT_EQ(result.exit_code, 2);
    EXPECT_EQ(result.out, "");
    EXPECT_NE(result.err.find(std::string("zebrant: error: --verify cannot check ") + name +
                              ": the decoder does not read EAN-14 symbols"),
              std::string::npos)
        << result.err;
    EXPECT_EQ(files(), std::vector<std::string>{});
  }
  // Without --verify the symbol is still made.
  EXPECT_EQ(run_zebrant({"create", "-b", "ean14", "1234567890123", "case"}).exit_code, 0);
}

}  // namespace
}  // namespace zebrant::testing
