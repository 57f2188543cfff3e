// QR Code and Data Matrix from the command line: every output type, --verify,
// batch, the matrix options and the refusals, with nothing written on refusal.
// Raster files are converted by ImageMagick and read by zbar (QR Code) or
// dmtxread (Data Matrix); the vector files are read back by --verify through
// the raster writer and rasterised elsewhere (matrix_readability_test).
#include "cli_fixture.hpp"
#include "writer/image_decoder.hpp"
#include "zebrant/build_config.hpp"

namespace zebrant::testing {
namespace {

// Creates matrix symbols with the program and checks them in two ways: by the program's own
// --verify, and by an outside reader reached through read_independently. Raster files go through
// both where the build has a decoder, and the vector types rely on --verify alone. The size tests
// add the pixel width to the reading, since a symbol of the wrong size could still read back.
// Refusals are checked by status, message and an empty folder.
const std::string kUrl = "https://example.org/specimen/KRT000417";

// The symbol in `file` as the independent reader of its symbology reports it.
std::string read_independently(const std::string& barcode, const std::string& file) {
  // The suffix is added to the whole name, so qr.png becomes qr.png.converted.png and the input is
  // not written over even when it is a PNG already.
  const std::string png = file + ".converted.png";
  const CommandResult converted = run_command({"convert", file, png});
  // The failure is returned as text, not raised: the caller's comparison with the code then fails
  // and shows the reason.
  if (converted.exit_code != 0) return "convert failed: " + converted.err;
  if (barcode == "qr") {
    const std::vector<std::string> found = zbar_decode(png);
    // One symbol is the only good result; none gives "0 symbols" and a stray second one gives "2
    // symbols", neither of which equals a code.
    return found.size() == 1 ? found.front() : std::to_string(found.size()) + " symbols";
  }
  // Every barcode name but qr ends here. The exit code is not looked at, so a failed read shows
  // only as text that differs from the code.
  return run_command({"dmtxread", "-N1", png}).out;
}

TEST_F(CommandLineTest, MatricesInEveryRasterTypeReadBack) {
  if (!raster_output_available()) GTEST_SKIP() << "this build has no raster output";
  // Without a decoder the test still runs, and the outside readers alone judge the files.
  const bool verify = decoder_available();
  for (const auto& [barcode, code] : {std::pair{"qr", kUrl}, {"datamatrix", std::string("KRT000417")}}) {
    for (const char* type : {"bmp", "gif", "jpeg", "msp", "pcx", "png", "tiff", "xbm"}) {
      SCOPED_TRACE(std::string(barcode) + " " + type);
      // The barcode name serves as the output name as well, so the first round writes qr.bmp and
      // the last one datamatrix.xbm.
      std::vector<std::string> arguments = {"create", "-b", barcode, code, barcode, "-t", type};
      if (verify) arguments.push_back("--verify");
      const CommandResult result = run_zebrant(arguments);
      ASSERT_EQ(result.exit_code, 0) << result.err;
      // ImageMagick reads no MSP; --verify has read that one as drawn.
      if (std::string(type) == "msp") continue;
      EXPECT_EQ(read_independently(barcode, here(std::string(barcode) + "." + type)), code);
    }
  }
}

TEST_F(CommandLineTest, MatricesVerifyInSvgSvgzPdfAndEps) {
  if (!decoder_available()) GTEST_SKIP() << "this build has no decoder";
  // The second entry is compressed SVG, which is asked for with -c because svgz is not a type of
  // its own.
  std::vector<std::vector<std::string>> outputs = {{"-t", "svg"}, {"-t", "svg", "-c"}};
  if (build_config::has_vector) outputs.insert(outputs.end(), {{"-t", "pdf"}, {"-t", "eps"}});
  for (const auto& [barcode, code] :
       {std::pair{"qr", kUrl},
        {"datamatrix", std::string("KRT000417")},
        {"gs1_datamatrix", std::string("(01)09506000134352(17)261231(10)AB-123")}}) {
    for (const auto& output : outputs) {
      SCOPED_TRACE(std::string(barcode) + " " + output.back());
      // The output name is the same for the three barcodes, so later files replace earlier ones;
      // only the exit code of --verify counts here.
      std::vector<std::string> arguments = {"create", "--verify", "-b", barcode, code, "symbol"};
      arguments.insert(arguments.end(), output.begin(), output.end());
      const CommandResult result = run_zebrant(arguments);
      EXPECT_EQ(result.exit_code, 0) << result.err;
    }
  }
}

TEST_F(CommandLineTest, MatrixOptionsShapeTheSymbol) {
  if (!raster_output_available()) GTEST_SKIP() << "this build has no raster output";
  // Version 10 is 57 modules: 57 x 0.5 + 2 x 2 mm at 300 dpi is 383.9 dots wide.
  ASSERT_EQ(run_zebrant({"create", "-b", "qr", "K1", "v10", "--qr-version", "10", "-t", "png"}).exit_code, 0);
  // The fraction of a dot is dropped: 32.5 mm / 25.4 x 300 = 383.86 gives 383, where rounding
  // would give 384.
  EXPECT_EQ(identify(here("v10.png"), "%w"), "383");
  EXPECT_EQ(read_independently("qr", here("v10.png")), "K1");
  // 12 x 36 modules of 0.4 mm and 0.4 mm around: 15.2 x 5.6 mm, 179 dots wide.
  ASSERT_EQ(
      run_zebrant({"create", "-b", "datamatrix", "K1", "r", "--matrix-size", "12x36", "-t", "png"}).exit_code,
      0);
  // The size is rows x columns, so the width comes from the 36: 36 x 0.4 + 2 x 0.4 = 15.2 mm, or
  // 179.5 dots, again cut to a whole number.
  EXPECT_EQ(identify(here("r.png"), "%w"), "179");
  EXPECT_EQ(read_independently("datamatrix", here("r.png")), "K1");
  // The level is accepted in lower case. Only the content is read back, so this does not show
  // which level was drawn.
  ASSERT_EQ(run_zebrant({"create", "-b", "qr", "K1", "h", "--error-correction", "h", "-t", "png"}).exit_code,
            0);
  EXPECT_EQ(read_independently("qr", here("h.png")), "K1");
}

TEST_F(CommandLineTest, MatrixRefusalsWriteNothing) {
  struct Case {
    std::vector<std::string> arguments;
    // 1 when the data cannot be encoded, 2 when an option is wrong or does not belong to the
    // barcode.
    int status;
    std::string message;  // the end of the error stream
  };
  // The limits are tried just past the edge: 2332 bytes against 2331. 260229 fails because 2026 is
  // no leap year, and 2612312500 because its hour is 25. In "ab\xC3(" the third byte opens a
  // two-byte character, but the bracket after it cannot continue one.
  const std::vector<Case> cases = {
      {{"-b", "qr", std::string(2332, 'a'), "--error-correction", "M"},
       1,
       "The data does not fit a QR Code: at error correction M it holds at most 2331 bytes (5596 digits); "
       "the "
       "data has 2332 bytes.\n"},
      {{"-b", "datamatrix", "ABCDEFGHI", "--matrix-size", "10x10"},
       1,
       "The data does not fit a Data Matrix of 10x10 modules: it holds at most 3 bytes (6 digits); the data "
       "has "
       "9 bytes.\n"},
      {{"-b", "gs1_datamatrix", "(01)09506000134353"},
       1,
       "GS1 AI (01) ends in the check digit 3, but 2 belongs there.\n"},
      // GS1 values that no calendar, clock or AI family holds, in both GS1 symbologies
      {{"-b", "gs1_datamatrix", "(01)09506000134352(17)260229"},
       1,
       "GS1 AI (17) holds no date of the form YYMMDD: 260229.\n"},
      {{"-b", "gs1_128", "(7003)2612312500"},
       1,
       "GS1 AI (7003) holds no date and time of the form YYMMDDHHMM: 2612312500.\n"},
      {{"-b", "gs1_128", "3109000500"}, 1, "GS1 AI (3109) is not known.\n"},
      {{"-b", "qr", "ab\xC3("},
       1,
       "QR Code data must be UTF-8 text; byte 3 does not begin a UTF-8 character.\n"},
      {{"-b", "code39", "AB", "--error-correction", "H"},
       2,
       "zebrant: error: Option --error-correction does not apply to barcode code39.\n"},
      {{"-b", "datamatrix", "AB", "--qr-version", "2"},
       2,
       "zebrant: error: Option --qr-version does not apply to barcode datamatrix.\n"},
      {{"-b", "qr", "AB", "--matrix-size", "16x16"},
       2,
       "zebrant: error: Option --matrix-size does not apply to barcode qr.\n"},
      {{"-b", "qr", "AB", "--error-correction", "X"},
       2,
       "zebrant: error: Option --error-correction takes L, M, Q or H, not 'X'.\n"},
      {{"-b", "qr", "AB", "--qr-version", "41"},
       2,
       "zebrant: error: Option --qr-version takes 1 to 40, not 41.\n"},
      {{"-b", "datamatrix", "AB", "--matrix-size", "15x15"},
       2,
       "zebrant: error: Option --matrix-size takes a Data Matrix size such as 16x16 or 12x36, not "
       "'15x15'.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    std::vector<std::string> arguments = {"create"};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    // The output name comes last, after the options, so the code in each case stays the first
    // positional.
    arguments.push_back("refused");
    const CommandResult result = run_zebrant(arguments);
    EXPECT_EQ(result.exit_code, c.status);
    EXPECT_EQ(result.out, "");
    // Only the end is compared, because a usage error prints the usage summary before its message.
    EXPECT_TRUE(result.err.ends_with(c.message)) << result.err;
    // Checked inside the loop, so a file left behind is reported with the case that made it; it
    // would also fail the cases after it.
    EXPECT_EQ(files(), std::vector<std::string>{});
  }
}

TEST_F(CommandLineTest, ABatchOfQrCodes) {
  if (!raster_output_available()) GTEST_SKIP() << "this build has no raster output";
  write_file(here("codes.txt"), "KRT000417\nKRT000418\n");
  // {line} is replaced by the line number, which gives 1.png and 2.png for the two codes.
  std::vector<std::string> arguments = {"batch", "codes.txt",          "{line}", "-b", "qr", "-t",
                                        "png",   "--error-correction", "Q"};
  if (decoder_available()) arguments.push_back("--verify");
  const CommandResult result = run_zebrant(arguments);
  EXPECT_EQ(result.exit_code, 0) << result.err;
  EXPECT_EQ(read_independently("qr", here("1.png")), "KRT000417");
  EXPECT_EQ(read_independently("qr", here("2.png")), "KRT000418");
}

}  // namespace
}  // namespace zebrant::testing
