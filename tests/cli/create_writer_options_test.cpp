// `zebrant create` with the writer options --module-width, --module-height,
// --dpi and --snap-to-dots. Sizes are worked out by hand: 123456 is drawn as
// Code 39 "123456L", 7 characters of 16 modules plus 31, so 143 modules, after
// and before a quiet zone of 2.54 mm; the text band adds 10 pt / 2 + 5 mm.
#include <regex>

#include "cli_fixture.hpp"
#include "support/zpl_render.hpp"
#include "support/zxing_reader.hpp"

namespace zebrant::testing {
namespace {

constexpr const char* kOptionsCode = "123456";
constexpr const char* kData = "123456L";

TEST_F(RasterCommandLineTest, AnItf14ScansInZbarAtItsDefaultMinimumLength) {
  const CommandResult result = run_zebrant({"create", "-b", "itf", "00012345678905", "x", "-t", "png"});
  ASSERT_EQ(result.exit_code, 0) << result.err;
  EXPECT_EQ(zbar_decode("x.png"), std::vector<std::string>{"00012345678905"});
}

TEST_F(RasterCommandLineTest, ImageSizeFollowsTheWriterOptions) {
  struct Case {
    std::vector<std::string> options;
    std::string size;  // identify's "%w %h"
    std::string dpi;
  };
  const std::vector<Case> cases = {
      // (5.08 + 143 x 0.25) mm = 40.83 mm -> 482.2 px; 10 + 2 + 1.764 + 5 = 18.764 mm -> 221.6 px.
      {{"--module-width", "0.25", "--module-height", "10"}, "482 221", "300"},
      // Snapped at 203 dpi: 0.2 mm -> 2 dots, 2.54 mm -> 20 dots: 40 + 286 = 326;
      // 23.764 mm -> 189.9 px.
      {{"--dpi", "203", "--snap-to-dots"}, "326 189", "203"},
      // Snapped at 600 dpi: 0.2 mm -> 5 dots, 2.54 mm -> 60 dots: 120 + 715 = 835;
      // 23.764 mm -> 561.4 px.
      {{"--dpi", "600", "--snap-to-dots"}, "835 561", "600"},
      // Not snapped at 600 dpi: 33.68 mm -> 795.6 px.
      {{"--dpi", "600"}, "795 561", "600"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.options));
    std::vector<std::string> arguments = {"create", kOptionsCode, "label", "-t", "png"};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    const CommandResult result = run_zebrant(arguments);
    ASSERT_EQ(result.exit_code, 0) << result.err;
    EXPECT_EQ(result.out, "New barcode saved as " + here("label.png") + ".\n");
    EXPECT_EQ(identify("label.png", "%w %h"), c.size);
    EXPECT_EQ(identify_dpi("label.png"), c.dpi);
    EXPECT_EQ(zbar_decode("label.png"), std::vector<std::string>{kData});
  }
}

// A ZPL label is sized in whole printer dots. 123456L is 143 modules of
// 0.2 mm: 2.36 dots at 300 dpi, printed as 2, and the 2.54 mm quiet zones are
// 30 dots: 2 x 30 + 143 x 2 = 346. The 15 mm bars are 177 dots (14.986 mm), so the
// label is 1 + 14.986 + 1 + 1.764 + 5 = 23.750 mm high: 280.5 dots, 281.
TEST_F(CommandLineTest, ZplLabelsAreSizedInWholePrinterDots) {
  for (const bool verify : {false, true}) {
    if (verify && !build_config::has_decoder) continue;
    std::vector<std::string> arguments = {"create", kOptionsCode, "label", "-t", "zpl", "--dpi", "300"};
    if (verify) arguments.push_back("--verify");
    const CommandResult result = run_zebrant(arguments);
    ASSERT_EQ(result.exit_code, 0) << result.err;
    EXPECT_EQ(result.out, "New barcode saved as " + here("label.zpl") + ".\n");
    const std::string zpl = read_file("label.zpl");
    EXPECT_TRUE(zpl.starts_with("^XA\n^CI28\n^PW346\n^LL281\n")) << zpl;
    EXPECT_TRUE(zpl.ends_with("^XZ\n")) << zpl;
    // The first bar: a box two dots wide after the quiet zone, as tall as the bars.
    EXPECT_NE(zpl.find("^FO30,12^GB2,177,2^FS"), std::string::npos) << zpl;
  }
}

// A QR Code for a 203 dpi thermal printer: its 0.5 mm modules are 3.99 dots,
// printed as 4, so the independent renderer draws square modules of one size
// that zbar and ZXingReader both read as the web address.
TEST_F(CommandLineTest, AQrCodeForAThermalPrinterReadsBackFromTheRenderersDrawing) {
  const std::string url = "https://example.org/specimen/KRT000417";
  const CommandResult result = run_zebrant({"create", "-b", "qr", url, "q", "-t", "zpl", "--dpi", "203"});
  ASSERT_EQ(result.exit_code, 0) << result.err;
  const std::string zpl = read_file("q.zpl");
  std::smatch width, length;
  ASSERT_TRUE(std::regex_search(zpl, width, std::regex(R"(\^PW(\d+))"))) << zpl;
  ASSERT_TRUE(std::regex_search(zpl, length, std::regex(R"(\^LL(\d+))"))) << zpl;
  EXPECT_NE(zpl.find("^GB4,4,4^FS"), std::string::npos) << zpl;  // a lone module: 4 by 4 dots
  const std::vector<std::string> drawn =
      render_zpl(here("q.zpl"), std::stoi(width[1]), std::stoi(length[1]), 203, here("drawn"));
  ASSERT_EQ(drawn.size(), 1u);
  EXPECT_EQ(zbar_decode(drawn[0]), std::vector<std::string>{url});
  EXPECT_EQ(zxing_symbols(drawn[0], {"-noscale"}), (std::vector<DecodedSymbol>{{"QRCode", url}}));
}

TEST_F(CommandLineTest, SvgTakesTheModuleSizeAndIgnoresSnapping) {
  const CommandResult plain =
      run_zebrant({"create", kOptionsCode, "plain", "--module-width", "0.25", "--module-height", "10"});
  ASSERT_EQ(plain.exit_code, 0) << plain.err;
  const std::string svg = read_file("plain.svg");
  std::string complaint;
  EXPECT_TRUE(xml_well_formed(svg, &complaint)) << complaint;
  // 40.83 x 18.76 mm, declared in whole millimetres; every module 0.25 mm, bars 10 mm.
  EXPECT_NE(svg.find("<svg height=\"18.000mm\" version=\"1.1\" width=\"40.000mm\""), std::string::npos)
      << svg;
  EXPECT_NE(
      svg.find(
          "<rect height=\"10.000mm\" style=\"fill:black;\" width=\"0.250mm\" x=\"2.540mm\" y=\"1.000mm\"/>"),
      std::string::npos)
      << svg;

  const CommandResult snapped = run_zebrant({"create", kOptionsCode, "snapped", "--module-width", "0.25",
                                             "--module-height", "10", "--snap-to-dots"});
  ASSERT_EQ(snapped.exit_code, 0) << snapped.err;
  EXPECT_EQ(read_file("snapped.svg"), svg);
}

}  // namespace
}  // namespace zebrant::testing
