// `zebrant create -t pdf` and `-t eps`: documents that poppler and Ghostscript
// open and that scan once rasterised.
#include "zebrant/build_config.hpp"
#if ZEBRANT_HAS_VECTOR

#include "cli_fixture.hpp"

namespace zebrant::testing {
namespace {

// With --verify they are first checked through the raster writer at the same
// options, and then written the same.
TEST_F(CommandLineTest, PdfAndEpsAreWrittenAndScanAfterRasterisation) {
  for (const bool verify : {false, true}) {
    if (verify && !build_config::has_decoder) continue;
    SCOPED_TRACE(verify ? "verified" : "plain");
    const auto create = [&](std::vector<std::string> arguments) {
      if (verify) arguments.insert(arguments.begin() + 1, "--verify");
      return run_zebrant(arguments);
    };
    // 123456 gets the Code 39 check character L.
    const CommandResult pdf = create({"create", "123456", "label", "-t", "PdF"});
    ASSERT_EQ(pdf.exit_code, 0) << pdf.err;
    EXPECT_EQ(pdf.out, "New barcode saved as " + here("label.pdf") + ".\n");
    ASSERT_EQ(run_command({"pdftoppm", "-r", "300", "-png", "-singlefile", "label.pdf", "pdf"}).exit_code, 0);
    EXPECT_EQ(zbar_decode("pdf.png"), std::vector<std::string>{"123456L"});

    const CommandResult eps = create({"create", "-b", "ean13", "590123412345", "label", "-t", "eps"});
    ASSERT_EQ(eps.exit_code, 0) << eps.err;
    EXPECT_EQ(eps.out, "New barcode saved as " + here("label.eps") + ".\n");
    ASSERT_EQ(run_command({"gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-dEPSCrop", "-r600",
                           "-sDEVICE=png16m", "-sOutputFile=eps.png", "label.eps"})
                  .exit_code,
              0);
    EXPECT_EQ(zbar_decode("eps.png"), std::vector<std::string>{"5901234123457"});
  }
}

TEST_F(CommandLineTest, AVectorFileThatCannotBeWrittenEndsWithStatusOne) {
  write_file("blocked", "");
  const CommandResult result = run_zebrant({"create", "123456", "blocked/label", "-t", "pdf"});
  EXPECT_EQ(result.exit_code, 1);
  EXPECT_EQ(result.out, "");
  EXPECT_NE(result.err.find("blocked/label.pdf"), std::string::npos) << result.err;
  EXPECT_EQ(files(), std::vector<std::string>{"blocked"});
}

}  // namespace
}  // namespace zebrant::testing

#endif  // ZEBRANT_HAS_VECTOR
