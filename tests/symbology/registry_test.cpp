// The registry: every name resolves to its class, named constructor options
// reach the classes that take them and are refused by the others.
#include "symbology/registry.hpp"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace zebrant {
namespace {

TEST(Registry, EveryNameResolvesToItsClass) {
  struct Row {
    const char* name;
    const char* class_name;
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
  };
  ASSERT_EQ(rows.size(), PROVIDED_BARCODES.size());
  for (const Row& row : rows) {
    EXPECT_EQ(get_class(row.name).class_name, row.class_name) << row.name;
    const auto symbol = get(row.name, row.code);
    EXPECT_EQ(symbol->class_name(), row.class_name) << row.name;
    EXPECT_EQ(symbol->build().size(), 1u) << row.name;
  }
}

TEST(Registry, ProvidedBarcodesInCharacterOrder) {
  const std::vector<std::string> expected = {"code128", "code39",  "ean",  "ean13", "ean14",  "ean8",
                                             "gs1",     "gs1_128", "gtin", "isbn",  "isbn10", "isbn13",
                                             "issn",    "itf",     "jan",  "pzn",   "upc",    "upca"};
  EXPECT_EQ(PROVIDED_BARCODES, expected);
}

TEST(Registry, ClassesCarryTheirDisplayNamesAndDigits) {
  EXPECT_EQ(get_class("GS1_128").name, "GS1-128");
  EXPECT_EQ(get_class("Code128").name, "Code 128");
  EXPECT_EQ(get_class("isbn10").name, "ISBN-10");
  EXPECT_EQ(get_class("isbn10").digits, 9);
  EXPECT_EQ(get_class("issn").digits, 7);
  EXPECT_EQ(get_class("ean8").digits, 7);
  EXPECT_EQ(get_class("UPC").digits, 11);
  EXPECT_EQ(get_class("itf").name, "ITF");
  EXPECT_EQ(get_class("gs1"), get_class("isbn"));
}

TEST(Registry, NamedOptionsReachTheirClasses) {
  EXPECT_EQ(get("upca", "12345678901", nullptr, {{"make_ean", true}})->get_fullcode(), "0123456789012");
  EXPECT_EQ(get("itf", "12", nullptr, {{"narrow", 1}, {"wide", 3}})->build()[0].size(), 27u);
  EXPECT_EQ(get("ean13", "1234567890125", nullptr, {{"no_checksum", true}, {"other", 1}})->get_fullcode(),
            "1234567890125");
  EXPECT_EQ(get("gtin", "12345678901239", nullptr, {{"no_checksum", true}})->get_fullcode(),
            "12345678901239");
}

TEST(Registry, OptionsAClassDoesNotTakeAreArgumentErrors) {
  struct Case {
    const char* name;
    const char* code;
    ConstructorOptions options;
  };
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

TEST(Registry, AnEmptyCodeReachesTheConstructor) {
  EXPECT_THROW(get("itf", ""), IllegalCharacterError);
  EXPECT_THROW(get("code128", ""), BarcodeError);
  EXPECT_THROW(get("ean13", ""), IllegalCharacterError);
  EXPECT_THROW(get("gs1_128", ""), BarcodeError);
}

}  // namespace
}  // namespace zebrant
