// Barcode::write hands the rendered output to its writer, which encodes it:
// checked with ImageMagick and zbarimg on what reached the stream.
#include "zebrant/build_config.hpp"
#if ZEBRANT_HAS_IMAGING

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "support/tools.hpp"
#include "symbology/codex.hpp"
#include "writer/image_writer.hpp"

namespace zebrant {
namespace {

// A writer of another kind whose output is an image: a plain white canvas.
class CanvasWriter : public BaseWriter {
 public:
  // The first three callbacks draw nothing, yet paint_module must be set, since BaseWriter::render
  // refuses a writer without it. The finish callback ignores what was painted, so the canvas is 40
  // by 20 pixels whatever the symbol.
  CanvasWriter()
      : BaseWriter([](const ModulePattern&) {}, [](double, double, double, const std::string&) {},
                   [](double, double) {},
                   [] { return RenderOutput{Image(40, 20, PixelFormat::RGB, "white")}; }) {}
};

std::string streamed(Barcode& symbol, const WriterOptions& options) {
  std::ostringstream out;
  symbol.write(out, options);
  return out.str();
}

TEST(StreamWrite, TheImageWriterEncodesInItsFormatAndResolution) {
  testing::TempDir folder;
  const struct {
    const char* format;
    int dpi;
    const char* identified;  // ImageMagick's name of the format
    const char* dpi_text;
  } cases[] = {
      {"PNG", 300, "PNG", "300"},
      {"TIFF", 600, "TIFF", "600"},
      {"tif", 400, "TIFF", "400"},
      {"JPG", 300, "JPEG", "300"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.format);
    // A new symbol and writer for each case keep one case's format and dpi from reaching the next.
    // The false leaves out the check character, which zbar would otherwise report as part of the
    // data.
    Code39 symbol("HERB000123", std::make_shared<ImageWriter>(), false);
    // The name has no extension, so the tools have to recognise the format from the bytes
    // themselves.
    const std::string file = folder.file(std::string("streamed-") + c.format);
    testing::write_file(file, streamed(symbol, WriterOptions{{"format", c.format}, {"dpi", c.dpi}}));
    EXPECT_EQ(testing::identify(file, "%m"), c.identified);
    EXPECT_EQ(testing::identify_dpi(file), c.dpi_text);
    EXPECT_EQ(testing::zbar_decode(file), std::vector<std::string>{"HERB000123"});
  }
}

TEST(StreamWrite, AnotherWritersImageBecomesPngAtTheDefaultResolution) {
  testing::TempDir folder;
  Code39 symbol("A", std::make_shared<CanvasWriter>(), false);
  const std::string file = folder.file("canvas");
  // With no options given, the image goes through BaseWriter::write, which encodes PNG at
  // kDefaultDpi; the 300 expected below pins that default.
  testing::write_file(file, streamed(symbol, {}));
  EXPECT_EQ(testing::identify(file), "PNG 40 20");
  EXPECT_EQ(testing::identify_dpi(file), "300");
}

TEST(StreamWrite, DocumentBytesPassUnchanged) {
  // With a null writer the symbol renders to a string; if it gave an Image, std::get would throw
  // and fail the test.
  Code39 symbol("A", nullptr, false);
  const auto document = std::get<std::string>(symbol.render());
  EXPECT_EQ(streamed(symbol, {}), document);
}

}  // namespace
}  // namespace zebrant

#endif  // ZEBRANT_HAS_IMAGING
