// The statically linked program starts FreeType with its TrueType parts alone
// and opens other fonts with every part. Its text must be the library's text:
// the same font drawn by the program and by the library in this process
// (FreeType as a whole, from its shared library) gives the same pixels.
#include <filesystem>

#include "cli_fixture.hpp"
#include "writer/image_writer.hpp"
#include "writer/imaging/codecs.hpp"
#include "zebrant/build_config.hpp"

namespace zebrant::testing {
namespace {

namespace fs = std::filesystem;

class StaticProgramFontTest : public CommandLineTest {
 protected:
  void SetUp() override {
    if (!fs::exists(fs::path(ZEBRANT_CLI_PATH).parent_path() / "zebrant-complete"))
      GTEST_SKIP() << "this build has one zebrant program";
  }
  // A copy of the program that finds `font` where an installed program finds
  // its own, and the image it draws with it.
  Image drawn_by_program_with(const fs::path& font) {
    const fs::path bin = fs::current_path() / "tree" / "bin";
    fs::create_directories(bin);
    const fs::path font_folder = (bin / build_config::font_dir_from_program_dir).lexically_normal();
    fs::create_directories(font_folder);
    fs::copy_file(font, font_folder / "DejaVuSansMono.ttf", fs::copy_options::overwrite_existing);
    fs::copy_file(ZEBRANT_CLI_PATH, bin / "zebrant", fs::copy_options::overwrite_existing);
    const CommandResult result =
        run_command({(bin / "zebrant").string(), "create", "HERB000123", "label", "-t", "png"});
    EXPECT_EQ(result.exit_code, 0) << result.err;
    return read_png(here("label.png"));
  }
  static Image drawn_here_with(const fs::path& font) {
    auto writer = std::make_shared<ImageWriter>();
    writer->font_file = font.string();
    return std::get<Image>(get("code39", "HERB000123", writer)->render());
  }
};

TEST_F(StaticProgramFontTest, TrueTypeAndOtherFontsDrawAsInTheLibrary) {
  const fs::path fonts[] = {
      "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf",
      "/usr/share/fonts/opentype/urw-base35/NimbusMonoPS-Regular.otf",  // CFF outlines
  };
  for (const fs::path& font : fonts) {
    SCOPED_TRACE(font.string());
    if (!fs::exists(font)) continue;
    const Image program = drawn_by_program_with(font);
    EXPECT_EQ(program, drawn_here_with(font));
  }
  // The two fonts differ, so the comparison sees which one was used.
  if (fs::exists(fonts[1])) EXPECT_NE(drawn_here_with(fonts[0]), drawn_here_with(fonts[1]));
}

}  // namespace
}  // namespace zebrant::testing
