// `create --verify`: the barcode is read back before it is written; what does
// not read back is never written.
#include "cli_fixture.hpp"
#include "writer/image_decoder.hpp"
#include "zebrant/build_config.hpp"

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

// Symbols that do not read back fail, in PNG and in SVG (read through the
// raster writer at the same options), and no file is made: Interleaved 2 of 5
// shorter than six digits is too short for the decoder (and for zbar without a
// setting); modules of 0.02 mm are a quarter of a dot at 300 dpi. At 0.25 mm
// the same Code 39 reads back.
TEST_F(VerifyTest, SymbolsThatDoNotReadBackFailAndLeaveNoFile) {
  const std::vector<std::vector<std::string>> refused = {
      {"-b", "itf", "1234", "short"},
      {"--module-width", "0.02", "HERB000123", "thin"},
  };
  for (const auto& symbol : refused) {
    for (const char* type : {"png", "svg"}) {
      SCOPED_TRACE(symbol.back() + " " + type);
      std::vector<std::string> arguments = {"create", "--verify"};
      arguments.insert(arguments.end(), symbol.begin(), symbol.end());
      arguments.insert(arguments.end(), {"-t", type});
      const CommandResult result = run_zebrant(arguments);
      EXPECT_EQ(result.exit_code, 1);
      EXPECT_EQ(result.out, "");
      EXPECT_EQ(result.err, "The barcode does not read back: nothing was read.\n");
      EXPECT_EQ(files(), std::vector<std::string>{});
    }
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

// PDF and EPS are checked through the raster writer at the same options (the
// symbols that read there are written and scan: create_vector_test): a symbol
// too thin to read there is refused and leaves nothing.
TEST_F(VerifyTest, PdfAndEpsTooThinToReadAreRefused) {
  if (!build_config::has_vector) GTEST_SKIP() << "this build has no PDF or EPS output";
  for (const char* type : {"pdf", "eps"}) {
    SCOPED_TRACE(type);
    const CommandResult thin =
        run_zebrant({"create", "--verify", "--module-width", "0.02", "HERB000123", "thin", "-t", type});
    EXPECT_EQ(thin.exit_code, 1);
    EXPECT_EQ(thin.err, "The barcode does not read back: nothing was read.\n");
    EXPECT_FALSE(std::filesystem::exists(here(std::string("thin.") + type)));
  }
}

// In a batch every line is checked: a line that does not read back is a
// failed line with no file, and the others are made.
TEST_F(VerifyTest, BatchLinesThatDoNotReadBackFailAndTheOthersAreMade) {
  write_file(here("codes.txt"), "12345678\n1234\n00123456\n");
  const CommandResult result =
      run_zebrant({"batch", "--verify", "codes.txt", "{line}", "-b", "itf", "-t", "png", "--jobs", "2"});
  EXPECT_EQ(result.exit_code, 1);
  EXPECT_EQ(result.out, "");
  EXPECT_NE(result.err.find("line 2: The barcode does not read back: nothing was read.\n"), std::string::npos)
      << result.err;
  EXPECT_TRUE(result.err.ends_with("2 files saved, 1 line failed.\n")) << result.err;
  EXPECT_EQ(files(), (std::vector<std::string>{"1.png", "3.png", "codes.txt"}));
  EXPECT_EQ(zbar_decode(here("1.png")), std::vector<std::string>{"12345678"});
  EXPECT_EQ(zbar_decode(here("3.png")), std::vector<std::string>{"00123456"});

  // The same lines without --verify: the short one is written as drawn.
  const CommandResult plain = run_zebrant({"batch", "codes.txt", "plain-{line}", "-b", "itf", "-t", "png"});
  EXPECT_EQ(plain.exit_code, 0) << plain.err;
  EXPECT_TRUE(std::filesystem::exists(here("plain-2.png")));
}

TEST_F(VerifyTest, BatchRefusesASymbologyTheDecoderCannotReadBeforeAnything) {
  write_file(here("codes.txt"), "1234567890123\n");
  const CommandResult result = run_zebrant({"batch", "--verify", "codes.txt", "{line}", "-b", "ean14"});
  EXPECT_EQ(result.exit_code, 2);
  EXPECT_NE(result.err.find("--verify cannot check ean14: the decoder does not read EAN-14 symbols"),
            std::string::npos)
      << result.err;
  EXPECT_EQ(files(), std::vector<std::string>{"codes.txt"});
}

}  // namespace
}  // namespace zebrant::testing
