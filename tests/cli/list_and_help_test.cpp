// `zebrant list` and the help texts.
#include "cli_fixture.hpp"
#include "zebrant/build_config.hpp"

namespace zebrant::testing {
namespace {

// Runs the program and compares its text with strings put together for the build under test. The
// list output is compared whole, so a changed blank line or a reordered name fails. The help texts
// are only searched for fragments, so the layout around those may change freely. The expected
// image lines and the epilog follow from raster_output_available() and build_config::has_vector.
TEST_F(CommandLineTest, ListShowsBarcodesAndImageTypesBetweenEmptyLines) {
  // A build without raster output keeps this line and says disabled, so the list has the same
  // number of lines in either build.
  const std::string image_line = raster_output_available()
                                     ? "FreeType/libpng: BMP, GIF, JPEG, MSP, PCX, PNG, TIFF, XBM"
                                     : "FreeType/libpng: disabled";
  const std::string vector_line = build_config::has_vector ? "cairo: PDF, EPS" : "cairo: disabled";
  const CommandResult result = run_zebrant({"list"});

  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(result.err, "");
  // The twenty-one registry names in byte order.
  const std::string names =
      "code128, code39, datamatrix, ean, ean13, ean14, ean8, gs1, gs1_128, gs1_datamatrix, gtin, isbn, "
      "isbn10, "
      "isbn13, issn, itf, jan, pzn, qr, upc, upca";
  EXPECT_EQ(result.out, "\nZebrant available barcode formats:\n" + names +
                            "\n\n\nAvailable image formats\nStandard: svg, zpl\n" + image_line + "\n" +
                            vector_line + "\n\n\n");
}

TEST_F(CommandLineTest, HelpShowsDescriptionActionsEpilogAndDefaults) {
  // The choice yields a plain character pointer, so the second sentence has to be a std::string:
  // two pointers cannot be added.
  const std::string epilog =
      (raster_output_available()
           ? "Image output enabled, use --type option to give image format (png, jpeg, ...)."
           : "Image output disabled (FreeType/libpng not found), --type offers svg and zpl.") +
      std::string(" Qt 6 not found, gui action disabled.");

  const CommandResult main_help = run_zebrant({"--help"});
  EXPECT_EQ(main_help.exit_code, 0);
  for (const std::string& part :
       {std::string("Create standard barcodes via cli."), std::string("\nActions:\n"),
        std::string("Create a barcode with the given options."),
        std::string("List available image and code types."), epilog}) {
    // A missing fragment does not end the loop, and the failure prints the fragment with the whole
    // help text.
    EXPECT_NE(main_help.out.find(part), std::string::npos) << part << "\n---\n" << main_help.out;
  }

  const CommandResult create_help = run_zebrant({"create", "-h"});
  EXPECT_EQ(create_help.exit_code, 0);
  for (const char* part :
       {"Code to render as barcode.", "Filename for output without extension, e. g. mybarcode.",
        "Compress output, only recognized if type is svg.", "Barcode to use [default: code39].",
        "Text to show under the barcode.", "--module-width MM", "Width of one module in mm",
        "--module-height MM", "Height of the bars in mm [default: 15].", "--snap-to-dots"}) {
    EXPECT_NE(create_help.out.find(part), std::string::npos) << part << "\n---\n" << create_help.out;
  }
  const bool offers_type = create_help.out.find("Type of output [default: svg].") != std::string::npos;
  // Labels for thermal printers need neither imaging nor cairo.
  EXPECT_TRUE(offers_type) << create_help.out;
  // The option is expected without raster output too, because zpl output also takes a resolution.
  EXPECT_NE(create_help.out.find("--dpi N"), std::string::npos) << create_help.out;
}

}  // namespace
}  // namespace zebrant::testing
