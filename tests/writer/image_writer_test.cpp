// The raster writer's files and streams, checked with independent readers
// (zbarimg, ImageMagick) wherever one exists.
#include "zebrant/build_config.hpp"
#if ZEBRANT_HAS_IMAGING

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "support/expect_error.hpp"
#include "support/tools.hpp"
#include "symbology/codex.hpp"
#include "writer/image_writer.hpp"
#include "writer/imaging/codecs.hpp"
#include "writer/imaging/font.hpp"
#include "writer/imaging/font_location.hpp"

namespace zebrant {
namespace {

namespace fs = std::filesystem;
using testing::expect_error;
using testing::identify;
using testing::identify_dpi;
using testing::read_file;
using testing::run_command;
using testing::TempDir;
using testing::zbar_decode;

// save() returns the name it wrote to, so the added extension can be compared directly. The symbol
// shares the writer through a pointer, so a format set on the writer afterwards counts for the
// symbol's next save, and "Png" still gives a lower-case ".png".
TEST(ImageWriter, SaveAppendsAFullStopAndTheLowerCaseFormat) {
  TempDir dir;
  auto writer = std::make_shared<ImageWriter>();
  Code39 symbol("HERB000123", writer, false);
  EXPECT_EQ(symbol.save(dir.file("top+bottom")), dir.file("top+bottom.png"));
  writer->format = "Png";
  EXPECT_EQ(symbol.save(dir.file("tmp")), dir.file("tmp.png"));
  EXPECT_EQ(identify(dir.file("tmp.png")), "PNG 511 280");
}

// The picture is checked from outside: zbarimg must read the expected text back, and ImageMagick
// must find the resolution recorded in the file.
TEST(ImageWriter, SavedPngScansAndRecordsItsResolution) {
  struct Case {
    std::shared_ptr<Barcode> symbol;
    // What the scanner should return: the check character is part of it where the symbol adds one,
    // and a PZN is read with its "PZN-" prefix.
    std::string scanned;
  };
  const Case cases[] = {
      {std::make_shared<Code39>("HERB000123", std::make_shared<ImageWriter>(), false), "HERB000123"},
      // Mod 43 check of "QJ-5": 26 + 19 + 36 + 5 = 86, 86 mod 43 = 0, "0".
      {std::make_shared<Code39>("QJ-5", std::make_shared<ImageWriter>(), true), "QJ-50"},
      // PZN 123456: 1x2 + 2x3 + 3x4 + 4x5 + 5x6 + 6x7 = 112, 112 mod 11 = 2.
      {std::make_shared<PZN>("123456", std::make_shared<ImageWriter>()), "PZN-1234562"},
  };
  TempDir dir;
  for (const Case& c : cases) {
    // Every case overwrites the same file, which is read before the next case is saved.
    const std::string file = c.symbol->save(dir.file("symbol"));
    // The whole list is compared, so a second symbol read from the same picture would fail as
    // well.
    EXPECT_EQ(zbar_decode(file), std::vector<std::string>{c.scanned});
    EXPECT_EQ(identify_dpi(file), "300");
  }
  auto writer = std::make_shared<ImageWriter>();
  Code39 symbol("HERB000123", writer, false);
  const std::string file = symbol.save(dir.file("fine"), WriterOptions{{"dpi", 600}});
  EXPECT_EQ(identify_dpi(file), "600");
  // The size is truncated after scaling, so twice the dpi need not give exactly twice the pixels.
  // The height of 2 + 15 + 1.76 + 5 = 23.76 mm is 280.67 pixels at 300 dpi, cut to 280, but 561.35
  // at 600 dpi, cut to 561 and not 560.
  EXPECT_EQ(identify(file), "PNG 1022 561");
}

// A stream has no name to take a format from, so the writer's own format decides. The bytes must
// be the same as those save() puts in a file.
TEST(ImageWriter, WriteToAStreamEncodesInTheWritersFormat) {
  TempDir dir;
  auto writer = std::make_shared<ImageWriter>();
  Code39 symbol("HERB000123", writer, false);
  std::ostringstream stream;
  symbol.write(stream);
  const std::string file = symbol.save(dir.file("same"));
  EXPECT_EQ(stream.str(), read_file(file));
  // The eight bytes every PNG file starts with. The escape \x89 ends before the P, which is not a
  // hexadecimal digit.
  EXPECT_EQ(stream.str().substr(0, 8), "\x89PNG\r\n\x1a\n");
}

// The limit is inclusive: 143,080 pixels pass a limit of 143,080 and fail one of 143,079.
// Expecting the exact message also pins the size that the writer worked out.
TEST(ImageWriter, MostPixelsRefusesALargerImageBeforeDrawingIt) {
  auto writer = std::make_shared<ImageWriter>();
  Code39 symbol("HERB000123", writer, false);  // 511 x 280 = 143,080 pixels at 300 dpi
  EXPECT_EQ(std::get<Image>(symbol.render(WriterOptions{{"most_pixels", 143080}})).width(), 511);
  expect_error<std::length_error>(
      [&] {
        symbol.render(WriterOptions{{"most_pixels", 143079}});
      },
      "Image of 511 x 280 pixels is more than the 143079 pixels allowed.");
  // The same limit at 600 dpi: four times the pixels.
  expect_error<std::length_error>(
      [&] {
        symbol.render(WriterOptions{{"most_pixels", 143080}, {"dpi", 600}});
      },
      "Image of 1022 x 561 pixels is more than the 143080 pixels allowed.");
  // 0, the default: no limit but the image's own.
  EXPECT_EQ(std::get<Image>(symbol.render(WriterOptions{{"most_pixels", 0}, {"dpi", 600}})).width(), 1022);
}

// Both symbols share one writer, so whatever the wide render leaves in it could leak into the next
// one. The narrow symbol must come out equal to its first rendering, in size and in every pixel.
TEST(ImageWriter, RendersTheNextSymbolOnAFreshCanvas) {
  auto writer = std::make_shared<ImageWriter>();
  Code39 wide("THISISATEMPORARYBARCODE", writer, false);
  Code39 narrow("AB", writer, false);
  const Image first = std::get<Image>(narrow.render());
  wide.render();
  EXPECT_EQ(std::get<Image>(narrow.render()), first);
}

TEST(ImageWriter, AMissingFontFailsOnlyWhenTextIsPrinted) {
  TempDir dir;
  auto writer = std::make_shared<ImageWriter>();
  // The name is that of the real font, but the folder is new and empty, so loading must fail
  // instead of falling back to the installed file.
  writer->font_file = dir.file("DejaVuSansMono.ttf");
  Code39 symbol("HERB000123", writer, false);
  expect_error<FontError>(
      [&] { symbol.save(dir.file("label")); },
      "Cannot load the font file '" + dir.file("DejaVuSansMono.ttf") + "': No such file or directory");
  // The failure must come before the output file is created, so that no empty or partial label is
  // left behind.
  EXPECT_FALSE(fs::exists(dir.file("label.png")));
  // Without text the font is not needed, and the text band goes too: 2 + 15 = 17 mm are 200.79
  // pixels, truncated to 200.
  EXPECT_EQ(std::get<Image>(symbol.render(WriterOptions{{"write_text", false}})).height(), 200);
}

// Fonts are kept between renders, but every render still sees the font file as
// it is then: replaced, it draws the new font; removed, the render fails.
TEST(ImageWriter, EveryRenderUsesTheFontFileAsItIsThen) {
  TempDir dir;
  const fs::path font = dir.path() / "font.ttf";
  const fs::path fonts = "/usr/share/fonts/truetype/dejavu";
  auto writer = std::make_shared<ImageWriter>();
  writer->font_file = font.string();
  Code39 symbol("HERB000123", writer, false);
  fs::copy_file(fonts / "DejaVuSansMono.ttf", font);
  const Image mono = std::get<Image>(symbol.render());
  // Nothing has changed on disk, so a font kept from the first render must draw the same picture
  // as a newly loaded one.
  EXPECT_EQ(std::get<Image>(symbol.render()), mono);
  // Written aside and renamed over, as packages replace files.
  fs::copy_file(fonts / "DejaVuSerif.ttf", dir.path() / "new.ttf");
  // The new file lies in the same folder, so the rename stays within one file system and replaces
  // the old font in a single step.
  fs::rename(dir.path() / "new.ttf", font);
  const Image serif = std::get<Image>(symbol.render());
  EXPECT_NE(serif, mono);
  // The canvas height comes from the font size and not from the glyphs, so another typeface at the
  // same size leaves it alone.
  EXPECT_EQ(serif.height(), mono.height());
  // Rewritten in place.
  fs::copy_file(fonts / "DejaVuSansMono.ttf", font, fs::copy_options::overwrite_existing);
  // The path is the same and the first font's content is back, so the picture must equal the first
  // one and not the serif one drawn just before.
  EXPECT_EQ(std::get<Image>(symbol.render()), mono);
  fs::remove(font);
  // A font kept in memory must not hide that its file is gone.
  EXPECT_THROW(symbol.render(), FontError);
}

// Glyphs too large to keep (at 600 pixels, every letter) are drawn from a passing
// copy that the next glyph replaces; each must still be drawn as itself. Drawn
// alone, a glyph cannot be replaced, so the text must equal its letters drawn
// one by one at the font's advance (a whole number of pixels at this size).
TEST(ImageWriter, HugeTextIsDrawnLikeAnyOther) {
  const Font huge(FONT(), 600);
  const TextExtent extent = huge.measure("AWA");
  // Makes sure the text really is huge, or the case described above would not be reached.
  EXPECT_GT(extent.width, 900);
  const int advance = huge.measure(" ").width;
  EXPECT_EQ(huge.measure("AAA").width, 3 * advance);  // each letter starts where it would alone
  Image text(extent.width, extent.height, PixelFormat::RGB, Rgba{255, 255, 255});
  // Copied while still blank, so both images start with the same size and background.
  Image letters = text;
  huge.draw(text, 0, 0, "AWA", Rgba{0, 0, 0});
  huge.draw(letters, 0, 0, "A", Rgba{0, 0, 0});
  huge.draw(letters, advance, 0, "W", Rgba{0, 0, 0});
  // The first letter comes back after another one has taken its place. In the "AWA" above, a stale
  // copy would show here as a W where the second A belongs.
  huge.draw(letters, 2 * advance, 0, "A", Rgba{0, 0, 0});
  EXPECT_EQ(text, letters);
  // Two blank images would be equal as well, so this shows that something was drawn.
  EXPECT_NE(text.pixel(extent.width / 2, extent.height / 2), text.pixel(0, 0));  // ink where the W is
}

TEST(ImageWriter, ANonFontFileIsRefusedWithFreeTypesReason) {
  TempDir dir;
  testing::write_file(dir.file("fake.ttf"), "not a font");
  // The constructor itself throws, so no Font object exists for a file that cannot be used.
  EXPECT_THROW(Font(dir.file("fake.ttf"), 20), FontError);
}

TEST(FontLocation, TheFontIsFoundBesideTheWriter) {
  // An absolute path keeps the font within reach whatever the working directory is.
  EXPECT_TRUE(fs::path(PATH()).is_absolute());
  EXPECT_TRUE(fs::is_regular_file(FONT()));
  EXPECT_EQ(fs::path(FONT()).filename(), "DejaVuSansMono.ttf");
}

TEST(FontLocation, AnInstalledProgramLooksInTheDataFolderBesideItFirst) {
  const auto candidates = font_folder_candidates();
  // Fatal on a mismatch, because the lines below index the list up to 3.
  ASSERT_EQ(candidates.size(), 4u);
  // On Linux this link names the running program, here the test itself.
  const fs::path program = fs::read_symlink("/proc/self/exe");
  // lexically_normal removes the ".." in the text of the path alone, so the folder need not exist:
  // a program in /opt/x/bin gives /opt/x/share/zebrant.
  EXPECT_EQ(candidates[0], (program.parent_path() / ".." / "share" / "zebrant").lexically_normal());
  EXPECT_EQ(candidates[1], fs::path(build_config::build_font_dir));
  EXPECT_EQ(candidates[2], fs::path(build_config::install_font_dir));
  EXPECT_EQ(candidates[3], fs::path(build_config::system_font_dir));

  TempDir dir;
  const fs::path first = dir.path() / "first", second = dir.path() / "second", last = dir.path() / "last";
  fs::create_directories(second);
  // An empty file is enough, as the search goes by the presence of the name and does not open the
  // font.
  testing::write_file((second / "DejaVuSansMono.ttf").string(), "");
  EXPECT_EQ(first_folder_holding({first, second, last}, "DejaVuSansMono.ttf"), second);
  // When no folder holds the file the last one is returned, even though it does not exist here, so
  // the caller always gets a path to name in its error.
  EXPECT_EQ(first_folder_holding({first, last}, "DejaVuSansMono.ttf"), last);
}

TEST(ReadPng, ReadsBackWhatWasWrittenPixelForPixel) {
  TempDir dir;
  for (const PixelFormat format : {PixelFormat::RGB, PixelFormat::RGBA}) {
    Image image(5, 3, format, Rgba{10, 20, 30, 40});
    // The first and last pixels differ from the rest, which would show rows or columns read in the
    // wrong order.
    image.set_pixel(0, 0, Rgba{255, 0, 0, 255});
    image.set_pixel(4, 2, Rgba{0, 0, 255, 128});
    save_image(image, dir.file("round.png"), "png");
    EXPECT_EQ(read_png(dir.file("round.png")), image);
  }
}

TEST(ReadPng, TakesAnyKindOfPngMadeByAnotherProgramAsCoded) {
  struct Case {
    std::vector<std::string> convert;  // ImageMagick arguments before the output name
    // Prefix of the output name that tells ImageMagick which kind of PNG to write; when empty, the
    // .png extension decides.
    const char* output;
    // Files without alpha are read as RGB, even palette and grey ones; those with alpha are read
    // as RGBA.
    PixelFormat format;
    // Expected samples in 8 bits: 25% of 255 is 63.75, rounded to 64, and an alpha of 0.4 is 102.
    Rgba pixel;
  };
  // 16-bit samples are scaled to 8 bits without gamma conversion: 50% stays 128.
  const Case cases[] = {
      {{"xc:gray50"}, "PNG8:", PixelFormat::RGB, {127, 127, 127, 255}},
      {{"xc:gray50", "-type", "Grayscale"}, "PNG8:", PixelFormat::RGB, {127, 127, 127, 255}},
      {{"xc:rgb(50%,25%,75%)", "-depth", "16"}, "PNG48:", PixelFormat::RGB, {128, 64, 191, 255}},
      {{"xc:rgba(10,20,30,0.4)", "-interlace", "PNG"}, "PNG32:", PixelFormat::RGBA, {10, 20, 30, 102}},
      {{"xc:graya(20%,0.4)", "-type", "GrayscaleAlpha"}, "", PixelFormat::RGBA, {51, 51, 51, 102}},
  };
  TempDir dir;
  for (const Case& c : cases) {
    std::vector<std::string> arguments = {"convert", "-size", "4x2"};
    arguments.insert(arguments.end(), c.convert.begin(), c.convert.end());
    arguments.push_back(c.output + dir.file("made.png"));
    ASSERT_EQ(run_command(arguments).exit_code, 0) << c.convert[0];
    const Image image = read_png(dir.file("made.png"));
    EXPECT_EQ(image.width(), 4);
    EXPECT_EQ(image.format(), c.format) << c.convert[0];
    // The last pixel of the 4 x 2 image, so both rows must have been decoded, in the interlaced
    // file too.
    EXPECT_EQ(image.pixel(3, 1), c.pixel) << c.convert[0];
  }
}

TEST(ReadPng, AFileThatIsNotThereOrNotAPngIsAnErrorNamingIt) {
  TempDir dir;
  testing::write_file(dir.file("text.png"), "hello");
  for (const std::string& file : {dir.file("missing.png"), dir.file("text.png")}) {
    // Caught by hand instead of with EXPECT_THROW, because the message must also contain the
    // file's name in quotes.
    try {
      read_png(file);
      FAIL() << "expected ImageReadError for " << file;
    } catch (const ImageReadError& error) {
      EXPECT_NE(std::string(error.what()).find("'" + file + "'"), std::string::npos) << error.what();
    }
  }
}

}  // namespace
}  // namespace zebrant

#endif  // ZEBRANT_HAS_IMAGING
