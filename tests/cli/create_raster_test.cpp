// `zebrant create -t`: every raster type goes through the raster writer and is
// opened by a reader we did not write.
#include <cstdint>

#include "cli_fixture.hpp"

namespace zebrant::testing {
namespace {

// 123456 gets the Code 39 check character L (21); 7 characters draw 397 x 280 pixels.
constexpr const char* kCode = "123456";
constexpr const char* kSize = "397 280";

std::string created_line(const std::string& file) { return "New barcode saved as " + file + ".\n"; }

TEST_F(RasterCommandLineTest, EveryRasterTypeIsWrittenAndOpensInImageMagick) {
  // ImageMagick does not read MSP; that one is checked by its header below.
  struct Case {
    std::string type;       // as typed
    std::string extension;  // as written
    std::string magick;     // ImageMagick's format name
  };
  const std::vector<Case> cases = {
      {"bmp", "bmp", "BMP"}, {"GIF", "gif", "GIF"},    {"jpeg", "jpeg", "JPEG"}, {"pcx", "pcx", "PCX"},
      {"PnG", "png", "PNG"}, {"tiff", "tiff", "TIFF"}, {"xbm", "xbm", "XBM"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    const CommandResult result = run_zebrant({"create", kCode, "label", "-t", c.type});
    ASSERT_EQ(result.exit_code, 0) << result.err;
    const std::string file = here("label." + c.extension);
    EXPECT_EQ(result.out, created_line(file));
    const std::string identity = identify(file);
    EXPECT_TRUE(identity.starts_with(c.magick)) << identity;
    EXPECT_TRUE(identity.ends_with(kSize)) << identity;
  }
}

std::uint16_t word_at(const std::string& bytes, std::size_t offset) {
  return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[offset]) |
                                    static_cast<unsigned char>(bytes[offset + 1]) << 8);
}

TEST_F(RasterCommandLineTest, MspFileHasAValidHeader) {
  const CommandResult result = run_zebrant({"create", kCode, "label", "-t", "msp"});
  ASSERT_EQ(result.exit_code, 0) << result.err;
  EXPECT_EQ(result.out, created_line(here("label.msp")));

  // A 32-byte header of little-endian words: key (DanM for version 1, LinS for
  // version 2), width, height, ..., and a checksum that makes the XOR of the
  // first 13 words zero.
  const std::string bytes = read_file("label.msp");
  ASSERT_GE(bytes.size(), 32u);
  const std::string key = bytes.substr(0, 4);
  EXPECT_TRUE(key == "DanM" || key == "LinS") << key;
  EXPECT_EQ(word_at(bytes, 4), 397);
  EXPECT_EQ(word_at(bytes, 6), 280);
  std::uint16_t checksum = 0;
  for (std::size_t word = 0; word < 13; ++word) checksum ^= word_at(bytes, 2 * word);
  EXPECT_EQ(checksum, 0);
  // Version 1 holds the bitmap uncompressed: 280 rows of 50 bytes.
  if (key == "DanM") {
    EXPECT_EQ(bytes.size(), 32u + 280u * 50u);
  }
}

TEST_F(RasterCommandLineTest, PngScansAndIgnoresTheCompressFlag) {
  const CommandResult result = run_zebrant({"create", kCode, "label", "-c", "--type", "png"});

  ASSERT_EQ(result.exit_code, 0) << result.err;
  EXPECT_EQ(result.out, created_line(here("label.png")));
  EXPECT_EQ(files(), std::vector<std::string>{"label.png"});
  EXPECT_EQ(zbar_decode("label.png"), std::vector<std::string>{"123456L"});
}

}  // namespace
}  // namespace zebrant::testing
