// QR Code, Data Matrix and GS1 Data Matrix: the registry names and their
// options, the fixed patterns of the matrices (finders and timing, which fix
// their orientation), sizes, and every refusal with its message.
#include "symbology/matrix.hpp"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "support/expect_error.hpp"
#include "symbology/errors.hpp"
#include "symbology/gs1_elements.hpp"
#include "symbology/registry.hpp"

namespace zebrant {
namespace {

using testing::expect_error;

// The 7 x 7 finder pattern of QR Code: a dark ring, a light ring, a dark 3 x 3 core.
bool finder_at(const ModulePattern& m, std::size_t top, std::size_t left) {
  for (std::size_t r = 0; r < 7; ++r) {
    for (std::size_t c = 0; c < 7; ++c) {
      const std::size_t ring = std::min(std::min(r, c), std::min(6 - r, 6 - c));
      if (m[top + r][left + c] != (ring == 1 ? '0' : '1')) return false;
    }
  }
  return true;
}

TEST(QrCode, HasItsFindersAndTimingPatternsInPlace) {
  for (const std::string& data : {std::string("1"), std::string("https://example.org/specimen/KRT000417")}) {
    const ModulePattern m = QRCode(data).build();
    const std::size_t side = m.size();
    ASSERT_EQ((side - 17) % 4, 0u) << data;  // 4 x version + 17
    for (const std::string& row : m) ASSERT_EQ(row.size(), side);
    EXPECT_TRUE(finder_at(m, 0, 0));
    EXPECT_TRUE(finder_at(m, 0, side - 7));
    EXPECT_TRUE(finder_at(m, side - 7, 0));
    EXPECT_FALSE(finder_at(m, side - 7, side - 7));
    for (std::size_t i = 8; i < side - 8; ++i) {
      EXPECT_EQ(m[6][i], i % 2 == 0 ? '1' : '0') << "row timing, module " << i;
      EXPECT_EQ(m[i][6], i % 2 == 0 ? '1' : '0') << "column timing, module " << i;
    }
    EXPECT_EQ(m[side - 8][8], '1') << "the dark module beside the lower finder";
  }
}

TEST(QrCode, VersionFollowsDataLevelAndTheAskedMinimum) {
  struct Case {
    std::string data;
    QrErrorCorrection level;
    int version;
    std::size_t side;
  };
  // 38 bytes: version 3 holds 53 at L, 42 at M; version 5 holds 44 at H.
  const std::string url = "https://example.org/specimen/KRT000417";
  for (const Case& c :
       {Case{"1", QrErrorCorrection::M, 0, 21}, Case{url, QrErrorCorrection::L, 0, 29},
        Case{url, QrErrorCorrection::M, 0, 29}, Case{url, QrErrorCorrection::H, 0, 37},
        Case{"1", QrErrorCorrection::M, 10, 57}, Case{url, QrErrorCorrection::M, 2, 29},
        Case{url, QrErrorCorrection::M, 5, 37}, Case{std::string(2331, 'a'), QrErrorCorrection::M, 0, 177}}) {
    EXPECT_EQ(QRCode(c.data, nullptr, c.level, c.version).build().size(), c.side) << c.data.size();
  }
}

// ECC 200: a solid left column and bottom row, alternating top row and right column.
void expect_finder(const ModulePattern& m) {
  const std::size_t rows = m.size(), columns = m.front().size();
  for (std::size_t r = 0; r < rows; ++r) {
    EXPECT_EQ(m[r][0], '1') << "left column, row " << r;
    EXPECT_EQ(m[r][columns - 1], (rows - 1 - r) % 2 == 0 ? '1' : '0') << "right column, row " << r;
  }
  for (std::size_t c = 0; c < columns; ++c) {
    EXPECT_EQ(m[rows - 1][c], '1') << "bottom row, column " << c;
    EXPECT_EQ(m[0][c], c % 2 == 0 ? '1' : '0') << "top row, column " << c;
  }
}

TEST(DataMatrix, SizesAndTheFinderPattern) {
  struct Case {
    std::string registry_name;
    std::string data;
    std::optional<std::string> size;
    std::size_t rows, columns;
  };
  for (const Case& c : {
           Case{"datamatrix", "A", std::nullopt, 10, 10},
           Case{"datamatrix", "KRT000417", std::nullopt, 14, 14},  // 3 letters + 3 digit pairs = 6 codewords
           Case{"datamatrix", "KRT000417", "12x36", 12, 36},
           Case{"datamatrix", "KRT000417", "32x32", 32, 32},
           Case{"datamatrix", "https://example.org/specimen/KRT000417", std::nullopt, 24, 24},
           Case{"gs1_datamatrix", "(01)09506000134352(17)261231(10)AB-123", std::nullopt, 20, 20},
       }) {
    ConstructorOptions options;
    if (c.size) options.set("size", *c.size);
    const ModulePattern m = get(c.registry_name, c.data, nullptr, options)->build();
    ASSERT_EQ(m.size(), c.rows) << c.data;
    ASSERT_EQ(m.front().size(), c.columns) << c.data;
    expect_finder(m);
  }
}

TEST(MatrixRegistry, NamesClassesAndOptions) {
  EXPECT_EQ(get_class("qr").class_name, "QRCode");
  EXPECT_EQ(get_class("QR").name, "QR Code");
  EXPECT_EQ(get_class("datamatrix").class_name, "DataMatrix");
  EXPECT_EQ(get_class("gs1_datamatrix").class_name, "Gs1DataMatrix");
  EXPECT_TRUE(get_class("qr").takes("error_correction"));
  EXPECT_TRUE(get_class("qr").takes("version"));
  EXPECT_FALSE(get_class("qr").takes("size"));
  EXPECT_TRUE(get_class("gs1_datamatrix").takes("size"));
  EXPECT_EQ(get("qr", "x")->repr(), "<QRCode('x')>");
  EXPECT_EQ(get("gs1_datamatrix", "(01)09506000134352")->get_fullcode(), "(01)09506000134352");
  const auto qr = get("qr", "x", nullptr, {{"error_correction", "q"}, {"version", 3}});
  EXPECT_EQ(dynamic_cast<QRCode&>(*qr).error_correction, QrErrorCorrection::Q);
  EXPECT_EQ(qr->build().size(), 29u);
}

TEST(MatrixRegistry, RefusesOptionsItDoesNotTakeOrKnow) {
  using Refusal = std::pair<std::string, ConstructorOptions>;
  const std::vector<std::pair<Refusal, std::string>> cases = {
      {{"qr", {{"size", "16x16"}}}, "QRCode got an unexpected option 'size'."},
      {{"datamatrix", {{"version", 2}}}, "DataMatrix got an unexpected option 'version'."},
      {{"qr", {{"error_correction", "X"}}}, "The error correction of a QR Code is L, M, Q or H, not 'X'."},
      {{"qr", {{"version", 41}}}, "A QR Code version is 1 to 40, not 41."},
      {{"qr", {{"version", -1}}}, "A QR Code version is 1 to 40, not -1."},
      {{"datamatrix", {{"size", "15x15"}}},
       "'15x15' is no Data Matrix size: the sizes run from 10x10 to 132x132 and 8x18 to 16x48, rows by "
       "columns."},
      {{"datamatrix", {{"size", "144x144"}}},
       "'144x144' is no Data Matrix size: the sizes run from 10x10 to 132x132 and 8x18 to 16x48, rows by "
       "columns."},
      {{"gs1_datamatrix", {{"size", "16X16"}}},
       "'16X16' is no Data Matrix size: the sizes run from 10x10 to 132x132 and 8x18 to 16x48, rows by "
       "columns."},
  };
  for (const auto& [refusal, message] : cases) {
    expect_error<std::invalid_argument>([&] { get(refusal.first, "1", nullptr, refusal.second); }, message);
  }
}

TEST(MatrixData, RefusalsSayWhatIsWrongAndHowMuchFits) {
  struct Case {
    std::string name;
    std::string data;
    ConstructorOptions options;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"qr",
       std::string(2332, 'a'),
       {},
       "The data does not fit a QR Code: at error correction M it holds at most 2331 bytes (5596 digits); "
       "the data "
       "has 2332 bytes."},
      {"qr",
       std::string(1274, 'a'),
       {{"error_correction", "H"}},
       "The data does not fit a QR Code: at error correction H it holds at most 1273 bytes (3057 digits); "
       "the data "
       "has 1274 bytes."},
      {"datamatrix",
       "ABCDEFGHI",
       {{"size", "10x10"}},
       "The data does not fit a Data Matrix of 10x10 modules: it holds at most 3 bytes (6 digits); the data "
       "has 9 "
       "bytes."},
      {"datamatrix",
       std::string(1305, 'a'),
       {},
       "The data does not fit a Data Matrix of 132x132 modules: it holds at most 1304 bytes (2608 digits); "
       "the "
       "data has 1305 bytes."},
      {"qr", "", {}, "QR Code can not encode an empty code."},
      {"datamatrix", "", {}, "Data Matrix can not encode an empty code."},
  };
  for (const Case& c : cases) {
    expect_error<BarcodeError>([&] { get(c.name, c.data, nullptr, c.options); }, c.message);
  }
  expect_error<IllegalCharacterError>(
      [] { QRCode("ab\xC3(", nullptr); },
      "QR Code data must be UTF-8 text; byte 3 does not begin a UTF-8 character.");
  expect_error<IllegalCharacterError>(
      [] { DataMatrix("\xFF", nullptr); },
      "Data Matrix data must be UTF-8 text; byte 1 does not begin a UTF-8 character.");
}

TEST(MatrixData, TheLargestSymbolsHoldWhatTheyPromise) {
  EXPECT_EQ(QRCode(std::string(2331, 'a')).build().size(), 177u);
  EXPECT_EQ(QRCode(std::string(7089, '7'), nullptr, QrErrorCorrection::L).build().size(), 177u);
  EXPECT_EQ(DataMatrix(std::string(1304, 'a')).build().size(), 132u);
  EXPECT_EQ(DataMatrix(std::string(2608, '5')).build().size(), 132u);
}

TEST(Gs1Elements, ElementStringsWithSeparatorsOnlyAfterVariableLengths) {
  struct Case {
    std::string bracketed, carried;
  };
  for (const Case& c : {
           Case{"(01)09506000134352(17)261231(10)AB-123",
                "010950600013435217261231"
                "10AB-123"},
           Case{"(10)AB-123(17)261231",
                "10AB-123\x1d"
                "17261231"},
           Case{"(21)12(10)X(3103)000500",
                "2112\x1d"
                "10X\x1d"
                "3103000500"},
           Case{"(00)106141411234567897", "00106141411234567897"},
           Case{"(8003)09506000134352XY(91)a",
                "800309506000134352XY\x1d"
                "91a"},
       }) {
    const std::vector<Gs1Element> elements = parse_gs1_elements(c.bracketed);
    EXPECT_EQ(gs1_element_string(elements), c.carried) << c.bracketed;
    EXPECT_EQ(gs1_bracketed(elements), c.bracketed);
  }
}

TEST(Gs1Elements, MalformedElementStringsNameTheAiAndTheFault) {
  struct Case {
    std::string bracketed, message;
  };
  for (const Case& c : {
           Case{"0109506000134352", "GS1 element strings begin with an AI in brackets, such as (01)."},
           Case{"", "GS1 Data Matrix can not encode an empty code."},
           Case{"(01)09506000134353", "GS1 AI (01) ends in the check digit 3, but 2 belongs there."},
           Case{"(01)0950600013435", "GS1 AI (01) takes 14 characters, not 13."},
           Case{"(01)09506000134352(17)261331", "GS1 AI (17) holds no date of the form YYMMDD: 261331."},
           Case{"(10)" + std::string(21, 'A'), "GS1 AI (10) takes 1 to 20 characters, not 21."},
           Case{"(10)", "GS1 AI (10) has no data."},
           Case{"(23)1", "GS1 AI (23) is not known."},
           Case{"(1)1", "GS1 AI (1) is no AI: AIs are two to four digits."},
           Case{"(0A)1", "GS1 AI (0A) is no AI: AIs are two to four digits."},
           Case{"(01", "The AI (01 has no closing bracket."},
           Case{"(421)27", "GS1 AI (421) takes 4 to 12 characters, not 2."},
       }) {
    expect_error<BarcodeError>([&] { Gs1DataMatrix symbol(c.bracketed); }, c.message);
  }
  expect_error<IllegalCharacterError>([] { Gs1DataMatrix symbol("(01)0950600013435X"); },
                                      "GS1 AI (01) takes digits only, not 'X'.");
  expect_error<IllegalCharacterError>([] { Gs1DataMatrix symbol("(10)A#B"); },
                                      "GS1 AI (10) can not hold the character '#'.");
}

}  // namespace
}  // namespace zebrant
