// `zebrant create` with SVG output: names, content and scannability of the file.
#include <filesystem>

#include "cli_fixture.hpp"
#include "support/svg_query.hpp"

namespace zebrant::testing {
namespace {

// Rasterises the SVG to a PNG beside it, decodes that and deletes it, so a later files() call
// still lists just what the program wrote. The result holds one string for each symbol found, so
// comparing it with a one-element list also fails when something extra is decoded.
std::vector<std::string> scan_svg(const std::string& svg_path) {
  const std::string png_path = svg_path + ".scan.png";
  svg_to_png(svg_path, png_path);
  auto symbols = zbar_decode(png_path);
  std::filesystem::remove(png_path);
  return symbols;
}

// Code 39 check character of 12345: (1+2+3+4+5) mod 43 = 15, which is F.
constexpr const char* kFullCode = "12345F";

TEST_F(CommandLineTest, CreateWritesScannableCode39SvgWithCheckCharacter) {
  const CommandResult result = run_zebrant({"create", "12345", "label"});

  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(result.out, "New barcode saved as " + here("label.svg") + ".\n");
  EXPECT_EQ(result.err, "");
  // The whole listing is compared, so a stray temporary file fails the test too. It is fatal
  // because the steps below read label.svg.
  ASSERT_EQ(files(), std::vector<std::string>{"label.svg"});
  const std::string svg = read_file("label.svg");
  std::string complaint;
  EXPECT_TRUE(xml_well_formed(svg, &complaint)) << complaint;
  EXPECT_EQ(printed_text(svg), kFullCode);
  EXPECT_EQ(scan_svg(here("label.svg")), std::vector<std::string>{kFullCode});
}

TEST_F(CommandLineTest, CompressFlagWritesGzippedCompactSvg) {
  const CommandResult result = run_zebrant({"create", "12345", "label", "-c"});

  EXPECT_EQ(result.exit_code, 0) << result.err;
  EXPECT_EQ(result.out, "New barcode saved as " + here("label.svgz") + ".\n");
  // An exact listing also shows that no uncompressed label.svg is left beside the compressed file.
  ASSERT_EQ(files(), std::vector<std::string>{"label.svgz"});
  // With -dc, gzip writes the unpacked SVG to standard output and keeps label.svgz, so the text
  // arrives in unpacked.out.
  const CommandResult unpacked = run_command({"gzip", "-dc", "label.svgz"});
  ASSERT_EQ(unpacked.exit_code, 0) << unpacked.err;
  EXPECT_TRUE(xml_well_formed(unpacked.out));
  EXPECT_EQ(unpacked.out.find('\n'), std::string::npos) << "compact form has no line breaks";
  EXPECT_EQ(printed_text(unpacked.out), kFullCode);
}

TEST_F(CommandLineTest, TextOptionsChooseThePrintedText) {
  struct Case {
    std::vector<std::string> options;
    std::string printed;
  };
  // An empty --text shows no text, as --no-text does.
  const std::vector<Case> cases = {
      {{}, kFullCode},         {{"--text", ""}, ""},         {{"--text="}, ""},
      {{"--no-text"}, ""},     {{"--show-data"}, kFullCode}, {{"--text", "Herbarium 7"}, "Herbarium 7"},
      {{"--text=-x-"}, "-x-"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.options));
    std::vector<std::string> arguments = {"create", "12345", "label"};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    const CommandResult result = run_zebrant(arguments);
    // Every case writes the same label.svg. Without a fatal check here, a failed run would leave
    // the previous case's file to be read and compared.
    ASSERT_EQ(result.exit_code, 0) << result.err;
    EXPECT_EQ(printed_text(read_file("label.svg")), c.printed);
  }
}

// Every registry name, with and without text: --no-text leaves no text element
// and no room for one (the symbol is as high as its bars or matrix and 2 mm),
// and matrix symbols show their data only when asked.
TEST_F(CommandLineTest, NoTextForEverySymbologyAndMatricesShowTheirDataOnlyWhenAsked) {
  struct Case {
    std::string barcode, code;
    std::vector<std::string> options;
    // The default lets the rows for linear symbologies leave this field out.
    bool matrix = false;  // shows no text unless asked
  };
  const std::vector<Case> cases = {
      {"code39", "KRT000417", {}},
      {"pzn", "123456", {}},
      {"code128", "KRT000417", {}},
      {"gs1_128", "(01)09506000134352(10)AB", {}},
      {"ean13", "590123412345", {}},
      {"ean13", "590123412345", {"--guard-bars"}},
      {"ean8", "5512345", {}},
      {"jan", "490123456789", {}},
      {"ean14", "1234567890123", {}},
      {"upca", "03600029145", {}},
      {"isbn13", "978316148410", {}},
      {"isbn10", "316148410", {}},
      {"issn", "0317847", {}},
      {"itf", "1234567890123", {}},
      {"qr", "KRT000417", {}, true},
      {"datamatrix", "KRT000417", {}, true},
      {"gs1_datamatrix", "(01)09506000134352", {}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.barcode + " " + ::testing::PrintToString(c.options));
    // Runs create with the case's own options followed by the extra ones and returns the SVG as a
    // string, because the next call overwrites label.svg. The exit code is checked with EXPECT_EQ
    // since a fatal ASSERT needs a function returning void.
    const auto made = [&](std::vector<std::string> extra) {
      std::vector<std::string> arguments = {"create", "-b", c.barcode, c.code, "label"};
      arguments.insert(arguments.end(), c.options.begin(), c.options.end());
      arguments.insert(arguments.end(), extra.begin(), extra.end());
      const CommandResult result = run_zebrant(arguments);
      EXPECT_EQ(result.exit_code, 0) << result.err;
      return read_file("label.svg");
    };
    // One comparison covers both kinds: a linear symbol must have a text element by default, a
    // matrix symbol must have none.
    EXPECT_EQ(svg_elements(made({}), "text").empty(), c.matrix);
    const std::string bare = made({"--no-text"});
    EXPECT_EQ(svg_elements(bare, "text").size(), 0u);
    const std::string data = made({"--show-data"});
    EXPECT_GT(svg_elements(data, "text").size(), 0u);
    // Linear symbols are left out because their printed text can differ from the input: Code 39
    // prints 12345 as 12345F.
    if (c.matrix) EXPECT_EQ(printed_text(data), c.code);
    // std::stod reads the leading number and stops at the unit. Heights are declared in whole
    // millimetres, so the text must add enough to survive the rounding down: for Code 39, 15 mm
    // bars and 2 mm give 17, against 23 for 23.764 mm with text.
    const double height = std::stod(svg_elements(bare, "svg").at(0)["height"]);
    EXPECT_LT(height, std::stod(svg_elements(data, "svg").at(0)["height"]));
  }
}

TEST_F(CommandLineTest, TextOptionsThatContradictEachOtherAreUsageErrors) {
  for (const std::vector<std::string>& options : std::vector<std::vector<std::string>>{
           {"--no-text", "--show-data"}, {"--text", "A", "--no-text"}, {"--show-data", "--text", "A"}}) {
    SCOPED_TRACE(::testing::PrintToString(options));
    std::vector<std::string> arguments = {"create", "12345", "label"};
    arguments.insert(arguments.end(), options.begin(), options.end());
    const CommandResult result = run_zebrant(arguments);
    // Status 2 marks a usage error, unlike the 1 given when the library refuses a code or the
    // output cannot be written.
    EXPECT_EQ(result.exit_code, 2);
    EXPECT_NE(result.err.find("excludes"), std::string::npos) << result.err;
    // No case may write anything, so the folder is still empty on every pass of the loop.
    EXPECT_EQ(files(), std::vector<std::string>{});
  }
}

TEST_F(CommandLineTest, OutputIsMadeAbsoluteAndNormalisedWithoutDroppingAnExtension) {
  // The folder has to exist first, since create fails when the output's folder is missing.
  std::filesystem::create_directory("sub");
  const std::string absolute = here("sub") + "/abs";
  struct Case {
    std::string output;
    std::string written;
  };
  // The type's extension is appended even to a name that already ends in it. In the second row "."
  // is dropped, "sub/.." cancels out and the double slash collapses, which leaves sub/lab.
  const std::vector<Case> cases = {
      {"label.svg", here("label.svg.svg")},
      {"sub/./../sub//lab", here("sub/lab.svg")},
      {absolute, absolute + ".svg"},
      {"-dash", here("-dash.svg")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.output);
    // The "--" ends the options, so -dash is taken as the output name.
    const CommandResult result = run_zebrant({"create", "--", "12345", c.output});
    EXPECT_EQ(result.exit_code, 0) << result.err;
    EXPECT_EQ(result.out, "New barcode saved as " + c.written + ".\n");
    EXPECT_TRUE(std::filesystem::is_regular_file(c.written));
  }
}

TEST_F(CommandLineTest, BarcodeNameIsLowerCasedBeforeTheRegistryTest) {
  // 590123412345 gets the check digit 7.
  const CommandResult result = run_zebrant({"create", "-b", "EAN13", "590123412345", "label"});

  ASSERT_EQ(result.exit_code, 0) << result.err;
  EXPECT_EQ(result.out, "New barcode saved as " + here("label.svg") + ".\n");
  // Weights 1 and 3 alternate over the twelve digits: 17 + 3 x 22 = 83, and 7 more reaches 90.
  // Reading back all 13 digits shows that the upper-case name selected EAN-13, not merely that it
  // was accepted.
  EXPECT_EQ(scan_svg(here("label.svg")), std::vector<std::string>{"5901234123457"});
}

}  // namespace
}  // namespace zebrant::testing
