// The registry: every name resolves to its class, named constructor options
// reach the classes that take them and are refused by the others, unknown
// names are refused as typed, and generate makes its three kinds of output.
#include "symbology/registry.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/expect_error.hpp"
#include "support/tools.hpp"
#include "writer/svg_writer.hpp"
#include "zebrant/build_config.hpp"
#if ZEBRANT_HAS_IMAGING
#include "writer/image_writer.hpp"
#endif

namespace zebrant {
namespace {

namespace fs = std::filesystem;
using testing::expect_error;
using testing::read_file;
using testing::TempDir;

// Each row is checked twice, once through the entry that get_class finds and once through a symbol
// built under the same name, so an entry whose factory makes another class is caught.
TEST(Registry, EveryNameResolvesToItsClass) {
  struct Row {
    const char* name;
    const char* class_name;
    // A code the class accepts, as a refused one would throw before the checks on the symbol. The
    // ean8 code has seven digits and leaves the check digit off, while the isbn codes carry
    // theirs.
    const char* code;
  };
  const std::vector<Row> rows = {
      {"ean8", "EuropeanArticleNumber8", "5512345"},
      {"ean13", "EuropeanArticleNumber13", "123456789012"},
      {"ean", "EuropeanArticleNumber13", "123456789012"},
      {"gtin", "EuropeanArticleNumber14", "1234567890123"},
      {"ean14", "EuropeanArticleNumber14", "1234567890123"},
      {"jan", "JapanArticleNumber", "490123456789"},
      {"upc", "UniversalProductCodeA", "12345678901"},
      {"upca", "UniversalProductCodeA", "12345678901"},
      {"isbn", "InternationalStandardBookNumber13", "9783161484100"},
      {"isbn13", "InternationalStandardBookNumber13", "9783161484100"},
      {"gs1", "InternationalStandardBookNumber13", "9783161484100"},
      {"isbn10", "InternationalStandardBookNumber10", "3161484100"},
      {"issn", "InternationalStandardSerialNumber", "0317847"},
      {"code39", "Code39", "ABC"},
      {"pzn", "PZN7", "123456"},
      {"code128", "Code128", "ABC"},
      {"itf", "ITF", "1234"},
      {"gs1_128", "Gs1_128", "0112345678901231"},
      {"qr", "QRCode", "ABC"},
      {"datamatrix", "DataMatrix", "ABC"},
      {"gs1_datamatrix", "Gs1DataMatrix", "(01)09506000134352"},
  };
  // Ties the table to the registry: a name registered without a row here stops the test before the
  // loop. This compares the counts, 21 on both sides, and the next test pins the names themselves.
  ASSERT_EQ(rows.size(), PROVIDED_BARCODES.size());
  for (const Row& row : rows) {
    EXPECT_EQ(get_class(row.name).class_name, row.class_name) << row.name;
    const auto symbol = get(row.name, row.code);
    EXPECT_EQ(symbol->class_name(), row.class_name) << row.name;
    // The linear symbols have one line of bars; the matrices as many as they are tall.
    const bool matrix = std::string_view(row.name).ends_with("datamatrix") || row.name == std::string("qr");
    // build() gives one string per line of modules. The suffix test covers both datamatrix and
    // gs1_datamatrix, so together with qr three rows expect more than one line.
    EXPECT_EQ(symbol->build().size() > 1u, matrix) << row.name;
  }
}

// Character order compares names byte by byte, not by the numbers in them: code128 comes before
// code39 because 1 sorts before 3, and gs1 comes before gs1_128 because a prefix sorts first.
TEST(Registry, ProvidedBarcodesInCharacterOrder) {
  const std::vector<std::string> expected = {"code128", "code39", "datamatrix", "ean",     "ean13",
                                             "ean14",   "ean8",   "gs1",        "gs1_128", "gs1_datamatrix",
                                             "gtin",    "isbn",   "isbn10",     "isbn13",  "issn",
                                             "itf",     "jan",    "pzn",        "qr",      "upc",
                                             "upca"};
  EXPECT_EQ(PROVIDED_BARCODES, expected);
}

// The digits field counts the digits without the check digit: 9 for a ten-character ISBN, 11 for a
// twelve-digit UPC-A.
TEST(Registry, ClassesCarryTheirDisplayNamesAndDigits) {
  EXPECT_EQ(get_class("GS1_128").name, "GS1-128");
  EXPECT_EQ(get_class("Code128").name, "Code 128");
  EXPECT_EQ(get_class("isbn10").name, "ISBN-10");
  EXPECT_EQ(get_class("isbn10").digits, 9);
  EXPECT_EQ(get_class("issn").digits, 7);
  EXPECT_EQ(get_class("ean8").digits, 7);
  EXPECT_EQ(get_class("UPC").digits, 11);
  EXPECT_EQ(get_class("itf").name, "ITF");
  // Two names of one class give entries that compare equal, so a caller can compare classes
  // without minding which name was used.
  EXPECT_EQ(get_class("gs1"), get_class("isbn"));
}

TEST(Registry, NamedOptionsReachTheirClasses) {
  // The check digit of 12345678901 is 2, since 3 x 26 + 20 = 98, and make_ean puts a 0 before the
  // twelve digits to make thirteen.
  EXPECT_EQ(get("upca", "12345678901", nullptr, {{"make_ean", true}})->get_fullcode(), "0123456789012");
  // Counts modules with narrow 1 and wide 3: the start is four narrow elements (4), the digit pair
  // has six narrow and four wide (18), and the stop has one wide and two narrow (5), 27 in all.
  // The defaults would give 49.
  EXPECT_EQ(get("itf", "12", nullptr, {{"narrow", 1}, {"wide", 3}})->build()[0].size(), 27u);
  // The computed check digit would be 8, so the 5 that stays at the end shows that the digit
  // supplied was kept. The option named other is ignored: this class takes an open map, unlike
  // those in the next test.
  EXPECT_EQ(get("ean13", "1234567890125", nullptr, {{"no_checksum", true}, {"other", 1}})->get_fullcode(),
            "1234567890125");
  // The computed check digit would be 1 (109 mod 10 = 9), so the final 9 can come from nowhere but
  // the input.
  EXPECT_EQ(get("gtin", "12345678901239", nullptr, {{"no_checksum", true}})->get_fullcode(),
            "12345678901239");
}

TEST(Registry, OptionsAClassDoesNotTakeAreArgumentErrors) {
  struct Case {
    const char* name;
    const char* code;
    ConstructorOptions options;
  };
  // A name is refused whatever its value, as itf shows with add_checksum set to false, and jan and
  // isbn refuse no_checksum although ean13 takes it. In the last three rows the name is known and
  // the value fails: a fraction, a number beyond 32 bits, and text for a flag.
  const std::vector<Case> cases = {
      {"code128", "ABC", {{"add_checksum", true}}},
      {"gs1_128", "01", {{"x", 1}}},
      {"ean8", "5512345", {{"no_checksum", true}}},
      {"jan", "490123456789", {{"no_checksum", true}}},
      {"isbn", "9783161484100", {{"no_checksum", true}}},
      {"isbn10", "3161484100", {{"a", 1}}},
      {"issn", "0317847", {{"a", 1}}},
      {"upc", "12345678901", {{"no_checksum", true}}},
      {"itf", "12", {{"add_checksum", false}}},
      // known names with values of the wrong kind or range
      {"itf", "12", {{"narrow", 2.5}}},
      {"itf", "12", {{"wide", 5000000000LL}}},
      {"upca", "12345678901", {{"make_ean", "yes"}}},
  };
  for (const Case& c : cases) {
    EXPECT_THROW(get(c.name, c.code, nullptr, c.options), std::invalid_argument) << c.name;
  }
}

// An empty string still counts as a code, so get builds a symbol and the constructor refuses it.
// Leaving the argument out returns the class instead.
TEST(Registry, AnEmptyCodeReachesTheConstructor) {
  EXPECT_THROW(get("itf", ""), IllegalCharacterError);
  EXPECT_THROW(get("code128", ""), BarcodeError);
  // The test for digits comes before the one for length: empty input is an illegal character here,
  // while 123 is reported as a wrong number of digits.
  EXPECT_THROW(get("ean13", ""), IllegalCharacterError);
  // a GS1-128 code always holds its FNC1, yet no element string
  EXPECT_THROW(get("gs1_128", ""), BarcodeError);
}

TEST(Registry, NamesMatchWhateverTheLetterCase) {
  for (const char* name : {"code39", "CODE39", "Code39", "cOdE39"}) {
    EXPECT_EQ(get_class(name).class_name, "Code39") << name;
    EXPECT_EQ(get_barcode_class(name).class_name, "Code39") << name;
  }
  EXPECT_EQ(get_class("PZN").class_name, "PZN7");
}

TEST(Registry, UnknownNamesAreRefusedWithTheNameAsTyped) {
  TempDir dir;
  // The message must quote the name as the caller typed it, so the lookup may not report the form
  // it folded to one letter case.
  const auto expect_not_found = [](const std::function<void()>& call, const std::string& name) {
    expect_error<BarcodeNotFoundError>(call, "The barcode '" + name + "' you requested is not known.");
  };
  // Folding covers letter case and nothing else. The hyphen stays, so this does not find ean13.
  expect_not_found([] { get_class("EAN-13"); }, "EAN-13");
  expect_not_found([] { get_barcode("Code-39"); }, "Code-39");
  expect_not_found([] { get("Nope", "123"); }, "Nope");
  expect_not_found([&] { generate("QR-Code", "123", nullptr, dir.file("out")); }, "QR-Code");
  std::ostringstream stream;
  expect_not_found([&] { generate("QR-Code", "123", nullptr, stream); }, "QR-Code");
  expect_not_found([] { generate("", "123", nullptr, render_only); }, "");
  // The name has to be resolved before output starts. Opening the file first would leave an empty
  // one behind for a misspelt name.
  EXPECT_TRUE(fs::is_empty(dir.path()));
  EXPECT_TRUE(stream.str().empty());
  // The family's base catches it.
  EXPECT_THROW(get_class("EAN-13"), BarcodeError);
}

TEST(Registry, GetWithoutACodeIsTheClassAndWithACodeASymbol) {
  // Without a code the result is a reference to the registry's entry, which can itself be called
  // with a code to make a symbol.
  const BarcodeClass& code39 = get("code39");
  EXPECT_EQ(code39, get_class("code39"));
  EXPECT_EQ(code39.name, "Code 39");
  // A10 B11 C12: 33 mod 43 is "X".
  EXPECT_EQ(code39("abc")->get_fullcode(), "ABCX");
  // The entry's factory, called directly with a null writer and no options, must give the same
  // symbol as the call operator above.
  EXPECT_EQ(code39.factory("ABC", nullptr, {})->get_fullcode(), "ABCX");

  const auto symbol = get("code39", "herb000123");
  EXPECT_EQ(symbol->class_name(), "Code39");
  // Mod 43: H17 E14 R27 B11 0 0 0 1 2 3 sums to 75, 75 mod 43 = 32, "W".
  EXPECT_EQ(symbol->get_fullcode(), "HERB000123W");
  EXPECT_NE(dynamic_cast<const SVGWriter*>(symbol->writer.get()), nullptr);  // the default writer
}

TEST(Registry, ConstructorOptionsPassThroughAndUnknownOnesAreRefused) {
  EXPECT_EQ(get("code39", "HERB000123", nullptr, {{"add_checksum", false}})->get_fullcode(), "HERB000123");
  EXPECT_EQ(get_barcode("code39", "HERB000123", nullptr, {{"add_checksum", true}})->get_fullcode(),
            "HERB000123W");
  struct Refused {
    const char* name;
    ConstructorOptions options;
  };
  // The second case pairs a known option with an unknown one, and the known one does not rescue
  // the call. The third uses an option that code39 takes and pzn does not.
  const Refused cases[] = {
      {"code39", {{"narrow", 2}}},
      {"code39", {{"add_checksum", false}, {"compress", true}}},
      {"pzn", {{"add_checksum", false}}},
  };
  for (const Refused& c : cases) {
    // A plain try block stands in for EXPECT_THROW because the caught object is examined as well.
    try {
      get(c.name, "123456", nullptr, c.options);
      ADD_FAILURE() << "expected std::invalid_argument for " << c.name;
    } catch (const std::invalid_argument& error) {
      // The cast asks for the object's run-time type, so it would also find an exception derived
      // from both bases. A handler for BarcodeError must not swallow a mistake in the arguments.
      EXPECT_EQ(dynamic_cast<const BarcodeError*>(static_cast<const std::exception*>(&error)), nullptr);
    }
  }
}

TEST(Registry, VersionText) { EXPECT_STREQ(version, "0.10.0"); }

TEST(Generate, ToAFileNameReturnsTheNameWithTheWritersExtension) {
  TempDir dir;
  EXPECT_EQ(generate("code39", "ABC", nullptr, dir.file("plain")), dir.file("plain.svg"));
  EXPECT_TRUE(testing::xml_well_formed(read_file(dir.file("plain.svg"))));
  // Writer options never reach the constructor: compress is no Code 39 option.
  EXPECT_EQ(generate("Code39", "ABC", std::make_shared<SVGWriter>(), dir.file("packed"),
                     WriterOptions{{"compress", true}}),
            dir.file("packed.svgz"));
  // These two bytes open a gzip stream, so the file is really compressed and not just named svgz.
  EXPECT_EQ(read_file(dir.file("packed.svgz")).substr(0, 2), "\x1f\x8b");
  const std::string with_text = generate("pzn", "123456", nullptr, dir.file("text"), std::nullopt, "HELLO");
  EXPECT_NE(read_file(with_text).find(">HELLO</text>"), std::string::npos);
}

TEST(Generate, ToAStreamWritesTheOutputAndRenderOnlyWritesNothing) {
  TempDir dir;
  // With the working directory inside the empty temporary one, a stray file written under a
  // relative name would show up in the last check. It is declared after dir and so is destroyed
  // before it.
  const testing::ScopedWorkingDirectory inside(dir.path());
  std::ostringstream stream;
  // The same option that gives a gzip file under a file name gives plain XML on a stream.
  generate("code39", "ABC", nullptr, stream, WriterOptions{{"compress", true}});
  const RenderOutput output =
      generate("code39", "ABC", nullptr, render_only, WriterOptions{{"compress", true}});
  // The compact document, written uncompressed, and the same bytes rendered.
  EXPECT_EQ(stream.str().substr(0, 5), "<?xml");
  EXPECT_EQ(std::get<std::string>(output), stream.str());
  EXPECT_TRUE(fs::is_empty(dir.path()));
}

#if ZEBRANT_HAS_IMAGING
TEST(Generate, TheRasterWriterSavesItsFormatAndRendersImages) {
  TempDir dir;
  const std::string file = generate("CODE39", "HERB000123", std::make_shared<ImageWriter>(),
                                    dir.file("label"), WriterOptions{{"format", "JPEG"}});
  // The extension follows the format option in lower case.
  EXPECT_EQ(file, dir.file("label.jpeg"));
  EXPECT_EQ(testing::identify(file, "%m"), "JPEG");

  const RenderOutput output = generate("code39", "HERB000123", std::make_shared<ImageWriter>(), render_only,
                                       WriterOptions{{"module_height", 10.0}});
  // Margins of 1 mm above and below, bars of 10 mm, half of the 10-point type (1.764 mm) and 5 mm
  // of text distance make 18.764 mm. At 300 dpi that is 221.6 pixels, truncated to 221.
  EXPECT_EQ(std::get<Image>(output).height(),
            static_cast<int>((2.0 + 10.0 + 10 * 0.352777778 / 2 + 5.0) * 300 / 25.4));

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
