// The registry: finding classes by name, constructor options, and generate's
// three kinds of output.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>

#include "support/tools.hpp"
#include "symbology/registry.hpp"
#include "writer/svg_writer.hpp"
#include "zebrant/build_config.hpp"
#if ZEBRANT_HAS_IMAGING
#include "writer/image_writer.hpp"
#endif

namespace zebrant {
namespace {

namespace fs = std::filesystem;
using testing::read_file;
using testing::TempDir;

TEST(Registry, NamesMatchWhateverTheLetterCase) {
  for (const char* name : {"code39", "CODE39", "Code39", "cOdE39"}) {
    EXPECT_EQ(get_class(name).class_name, "Code39") << name;
    EXPECT_EQ(get_barcode_class(name).class_name, "Code39") << name;
  }
  EXPECT_EQ(get_class("PZN").class_name, "PZN7");
}

TEST(Registry, UnknownNamesAreRefusedWithTheNameAsTyped) {
  TempDir dir;
  const auto expect_not_found = [](const auto& call, const std::string& name) {
    try {
      call();
      ADD_FAILURE() << "expected BarcodeNotFoundError for " << name;
    } catch (const BarcodeNotFoundError& error) {
      EXPECT_EQ(std::string(error.what()), "The barcode '" + name + "' you requested is not known.");
    }
  };
  expect_not_found([] { get_class("EAN-13"); }, "EAN-13");
  expect_not_found([] { get_barcode("Code-39"); }, "Code-39");
  expect_not_found([] { get("Nope", "123"); }, "Nope");
  expect_not_found([&] { generate("QR", "123", nullptr, dir.file("out")); }, "QR");
  std::ostringstream stream;
  expect_not_found([&] { generate("QR", "123", nullptr, stream); }, "QR");
  expect_not_found([] { generate("", "123", nullptr, render_only); }, "");
  EXPECT_TRUE(fs::is_empty(dir.path()));
  EXPECT_TRUE(stream.str().empty());
  // The family's base catches it.
  EXPECT_THROW(get_class("EAN-13"), BarcodeError);
}

TEST(Registry, GetWithoutACodeIsTheClassAndWithACodeASymbol) {
  const BarcodeClass& code39 = get("code39");
  EXPECT_EQ(code39, get_class("code39"));
  EXPECT_EQ(code39.name, "Code 39");
  EXPECT_EQ(code39("abc")->get_fullcode(), code39.factory("ABC", nullptr, {})->get_fullcode());

  const auto symbol = get("code39", "herb000123");
  EXPECT_EQ(symbol->class_name(), "Code39");
  // Mod 43: H17 E14 R27 B11 0 0 0 1 2 3 sums to 75, 75 mod 43 = 32, "W".
  EXPECT_EQ(symbol->get_fullcode(), "HERB000123W");
  EXPECT_NE(dynamic_cast<const SVGWriter*>(symbol->writer.get()), nullptr);  // the default writer
  // An empty code goes to the constructor, which decides.
  EXPECT_THROW(get("pzn", ""), BarcodeError);
}

TEST(Registry, ConstructorOptionsPassThroughAndUnknownOnesAreRefused) {
  EXPECT_EQ(get("code39", "HERB000123", nullptr, {{"add_checksum", false}})->get_fullcode(), "HERB000123");
  EXPECT_EQ(get_barcode("code39", "HERB000123", nullptr, {{"add_checksum", true}})->get_fullcode(), "HERB000123W");
  struct Refused {
    const char* name;
    ConstructorOptions options;
  };
  const Refused cases[] = {
      {"code39", {{"narrow", 2}}},
      {"code39", {{"add_checksum", false}, {"compress", true}}},
      {"pzn", {{"add_checksum", false}}},
  };
  for (const Refused& c : cases) {
    try {
      get(c.name, "123456", nullptr, c.options);
      ADD_FAILURE() << "expected std::invalid_argument for " << c.name;
    } catch (const std::invalid_argument& error) {
      EXPECT_EQ(dynamic_cast<const BarcodeError*>(static_cast<const std::exception*>(&error)), nullptr);
    }
  }
}

TEST(Registry, ProvidedBarcodesAreTheTableNamesInCharacterOrder) {
  EXPECT_TRUE(std::is_sorted(PROVIDED_BARCODES.begin(), PROVIDED_BARCODES.end()));
  EXPECT_EQ(std::adjacent_find(PROVIDED_BARCODES.begin(), PROVIDED_BARCODES.end()), PROVIDED_BARCODES.end());
  for (const std::string& name : PROVIDED_BARCODES) {
    EXPECT_TRUE(std::none_of(name.begin(), name.end(), [](char c) { return c >= 'A' && c <= 'Z'; })) << name;
    EXPECT_NO_THROW(get_class(name)) << name;
  }
  for (const char* name : {"code39", "pzn"}) {
    EXPECT_NE(std::find(PROVIDED_BARCODES.begin(), PROVIDED_BARCODES.end(), name), PROVIDED_BARCODES.end());
  }
  EXPECT_STREQ(version, "0.10.0");
}

TEST(Generate, ToAFileNameReturnsTheNameWithTheWritersExtension) {
  TempDir dir;
  EXPECT_EQ(generate("code39", "ABC", nullptr, dir.file("plain")), dir.file("plain.svg"));
  EXPECT_TRUE(testing::xml_well_formed(read_file(dir.file("plain.svg"))));
  // Writer options never reach the constructor: compress is no Code 39 option.
  EXPECT_EQ(generate("Code39", "ABC", std::make_shared<SVGWriter>(), dir.file("packed"), WriterOptions{{"compress", true}}),
            dir.file("packed.svgz"));
  EXPECT_EQ(read_file(dir.file("packed.svgz")).substr(0, 2), "\x1f\x8b");
  const std::string with_text = generate("pzn", "123456", nullptr, dir.file("text"), std::nullopt, "HELLO");
  EXPECT_NE(read_file(with_text).find(">HELLO</text>"), std::string::npos);
}

TEST(Generate, ToAStreamWritesTheOutputAndRenderOnlyWritesNothing) {
  TempDir dir;
  const testing::ScopedWorkingDirectory inside(dir.path());
  std::ostringstream stream;
  generate("code39", "ABC", nullptr, stream, WriterOptions{{"compress", true}});
  const RenderOutput output = generate("code39", "ABC", nullptr, render_only, WriterOptions{{"compress", true}});
  // The compact document, written uncompressed, and the same bytes rendered.
  EXPECT_EQ(stream.str().substr(0, 5), "<?xml");
  EXPECT_EQ(std::get<std::string>(output), stream.str());
  EXPECT_TRUE(fs::is_empty(dir.path()));
}

#if ZEBRANT_HAS_IMAGING
TEST(Generate, TheRasterWriterSavesItsFormatAndRendersImages) {
  TempDir dir;
  const std::string file =
      generate("CODE39", "HERB000123", std::make_shared<ImageWriter>(), dir.file("label"), WriterOptions{{"format", "JPEG"}});
  EXPECT_EQ(file, dir.file("label.jpeg"));
  EXPECT_EQ(testing::identify(file, "%m"), "JPEG");

  const RenderOutput output = generate("code39", "HERB000123", std::make_shared<ImageWriter>(), render_only,
                                       WriterOptions{{"module_height", 10.0}});
  EXPECT_EQ(std::get<Image>(output).height(), static_cast<int>((2.0 + 10.0 + 10 * 0.352777778 / 2 + 5.0) * 300 / 25.4));

  std::ostringstream stream;
  generate("code39", "HERB000123", std::make_shared<ImageWriter>(), stream, WriterOptions{{"format", "gif"}});
  EXPECT_EQ(stream.str().substr(0, 6), "GIF87a");
  EXPECT_TRUE(raster_output_available());
}
#else
TEST(Generate, WithoutImagingThereIsNoRasterOutput) { EXPECT_FALSE(raster_output_available()); }
#endif

}  // namespace
}  // namespace zebrant
