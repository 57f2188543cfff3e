// `zebrant create` with SVG output: names, content and scannability of the file.
#include <filesystem>

#include "cli_fixture.hpp"

namespace zebrant::testing {
namespace {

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
  ASSERT_EQ(files(), std::vector<std::string>{"label.svgz"});
  const CommandResult unpacked = run_command({"gzip", "-dc", "label.svgz"});
  ASSERT_EQ(unpacked.exit_code, 0) << unpacked.err;
  EXPECT_TRUE(xml_well_formed(unpacked.out));
  EXPECT_EQ(unpacked.out.find('\n'), std::string::npos) << "compact form has no line breaks";
  EXPECT_EQ(printed_text(unpacked.out), kFullCode);
}

TEST_F(CommandLineTest, TextOptionReplacesTheFullCodeUnlessEmpty) {
  struct Case {
    std::vector<std::string> options;
    std::string printed;
  };
  const std::vector<Case> cases = {
      {{}, kFullCode},          {{"--text", ""}, kFullCode},
      {{"--text="}, kFullCode}, {{"--text", "Herbarium 7"}, "Herbarium 7"},
      {{"--text=-x-"}, "-x-"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.options));
    std::vector<std::string> arguments = {"create", "12345", "label"};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    const CommandResult result = run_zebrant(arguments);
    ASSERT_EQ(result.exit_code, 0) << result.err;
    EXPECT_EQ(printed_text(read_file("label.svg")), c.printed);
  }
}

TEST_F(CommandLineTest, OutputIsMadeAbsoluteAndNormalisedWithoutDroppingAnExtension) {
  std::filesystem::create_directory("sub");
  const std::string absolute = here("sub") + "/abs";
  struct Case {
    std::string output;
    std::string written;
  };
  const std::vector<Case> cases = {
      {"label.svg", here("label.svg.svg")},
      {"sub/./../sub//lab", here("sub/lab.svg")},
      {absolute, absolute + ".svg"},
      {"-dash", here("-dash.svg")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.output);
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
  EXPECT_EQ(scan_svg(here("label.svg")), std::vector<std::string>{"5901234123457"});
}

}  // namespace
}  // namespace zebrant::testing
