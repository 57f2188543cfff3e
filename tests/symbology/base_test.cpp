// The symbol base: option merging, the printed-text rule, save/write, the text
// picture and the debug form.
#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "support/tools.hpp"
#include "symbology/base.hpp"
#include "symbology/codex.hpp"
#include "writer/svg_writer.hpp"

namespace zebrant {
namespace {

using testing::printed_text;
using testing::TempDir;

// Tells a missing element from one with empty content; printed_text returns "" for both.
bool has_text_element(const std::string& svg) { return svg.find("<text ") != std::string::npos; }

struct TextCase {
  const char* label;
  WriterOptions options;
  std::optional<std::string> text;  // nullopt: no text argument at all
  std::string printed;
};

// Every row renders the code "abc", whose full code is ABCX. The X is the modulo 43 check
// character: A, B and C count 10, 11 and 12, their sum is 33, and X is the character of value 33.
TEST(TextRule, AbsentAndEmptyTextAreDifferent) {
  const WriterOptions none;
  const WriterOptions no_write = {{"write_text", false}};
  const WriterOptions hello = {{"text", "HELLO"}};
  const WriterOptions hello_no_write = {{"text", "HELLO"}, {"write_text", false}};
  const TextCase cases[] = {
      {"write_text, no argument: the full code", none, std::nullopt, "ABCX"},
      {"write_text, argument", none, "Hi", "Hi"},
      {"write_text, empty argument", none, "", ""},
      {"no write_text, argument", no_write, "ABC", "ABC"},
      {"no write_text, empty argument", no_write, "", ""},
      {"no write_text, no argument", no_write, std::nullopt, ""},
      {"text option loses against write_text", hello, std::nullopt, "ABCX"},
      {"text option kept without write_text", hello_no_write, std::nullopt, "HELLO"},
      {"text argument beats the text option", hello_no_write, "ARG", "ARG"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    Code39 symbol("abc");
    // No writer was passed, so the symbol has its default SVG writer and the output holds a
    // string; std::get would throw for any other kind of output.
    const std::string svg = std::get<std::string>(symbol.render(c.options, c.text));
    EXPECT_TRUE(testing::xml_well_formed(svg));
    EXPECT_EQ(symbol.writer->text, c.printed);
    EXPECT_EQ(printed_text(svg), c.printed);
    EXPECT_EQ(has_text_element(svg), !c.printed.empty());
    // Without text no room is kept for it: 2 + 15 mm, or 2 + 15 + 1.76 + 5 mm.
    EXPECT_NE(svg.find(c.printed.empty() ? "height=\"17.000mm\"" : "height=\"23.000mm\""), std::string::npos);
  }
}

// The same empty text has two outcomes: save falls back to the full code, while write leaves the
// text element out. The full code is ABC here, without the X, because the checksum is switched
// off.
TEST(TextRule, SavePrintsTheFullCodeForAnEmptyTextButWriteDoesNot) {
  TempDir folder;
  Code39 symbol("abc", nullptr, false);
  const std::string empty = testing::read_file(symbol.save(folder.file("empty"), std::nullopt, ""));
  EXPECT_EQ(printed_text(empty), "ABC");
  const std::string given = testing::read_file(symbol.save(folder.file("given"), std::nullopt, "Label"));
  EXPECT_EQ(printed_text(given), "Label");

  std::ostringstream out;
  symbol.write(out, std::nullopt, "");
  EXPECT_FALSE(has_text_element(out.str()));
  for (const auto& svg : {empty, given, out.str()}) EXPECT_TRUE(testing::xml_well_formed(svg));
}

TEST(OptionMerging, LibraryThenSymbologyThenCaller) {
  Code39 symbol("A", nullptr, false);
  symbol.render();
  // The symbol keeps its writer from one render to the next, so this reference stays valid and
  // shows what the latest render has set.
  const BaseWriter& writer = *symbol.writer;
  EXPECT_DOUBLE_EQ(writer.module_width, 0.2);  // the Code 39 defaults
  // The library's table holds 6.5 for this key, so 2.54 proves that the symbology's value wins.
  // The module width cannot prove it, as the library's value is 0.2 too.
  EXPECT_DOUBLE_EQ(writer.quiet_zone, 2.54);
  EXPECT_DOUBLE_EQ(writer.module_height, 15.0);  // the library's
  EXPECT_DOUBLE_EQ(writer.font_size, 10);
  EXPECT_DOUBLE_EQ(writer.text_distance, 5.0);
  EXPECT_EQ(writer.background, "white");
  EXPECT_EQ(writer.foreground, "black");

  // Replaces one symbology value and two library values; the module width is not given and has to
  // keep its default.
  symbol.render(WriterOptions{{"quiet_zone", 1.0}, {"module_height", 8.0}, {"foreground", "navy"}});
  EXPECT_DOUBLE_EQ(writer.quiet_zone, 1.0);
  EXPECT_DOUBLE_EQ(writer.module_height, 8.0);
  EXPECT_EQ(writer.foreground, "navy");
  EXPECT_DOUBLE_EQ(writer.module_width, 0.2);

  // A new key goes behind the others, so "_quiet_zone" is applied after the
  // symbology's "quiet_zone" and wins.
  symbol.render(WriterOptions{{"_quiet_zone", 9.0}});
  EXPECT_DOUBLE_EQ(writer.quiet_zone, 9.0);
}

TEST(OptionMerging, LibraryTableNeverChanges) {
  const WriterOptions expected = {
      {"module_width", 0.2},   {"module_height", 15.0}, {"quiet_zone", 6.5},
      {"font_size", 10},       {"text_distance", 5.0},  {"background", "white"},
      {"foreground", "black"}, {"write_text", true},    {"text", ""},
  };
  EXPECT_EQ(Barcode::default_writer_options(), expected);
  Code39 symbol("abc");
  // The renders override known keys, add one that the table lacks and pass a text. A merge that
  // wrote into the shared table instead of a copy would show in the comparison after the loop.
  for (int i = 0; i < 3; ++i) {
    symbol.render(WriterOptions{{"module_width", 1.0}, {"write_text", false}, {"text", "X"}, {"extra", 1}},
                  "T");
  }
  EXPECT_EQ(Barcode::default_writer_options(), expected);
}

TEST(SymbolBase, DefaultWriterIsANewSvgWriterPerSymbol) {
  Code39 first("A"), second("B");
  EXPECT_NE(dynamic_cast<SVGWriter*>(first.writer.get()), nullptr);
  // The writer holds the options of the last render, so two symbols with one default writer would
  // overwrite each other's settings.
  EXPECT_NE(first.writer, second.writer);
  auto shared = std::make_shared<SVGWriter>();
  // Compares the pointers: a writer that the caller passes is used itself, not copied.
  EXPECT_EQ(Code39("A", shared).writer, shared);
}

TEST(SymbolBase, WriteSendsCompactTextUncompressedWhenCompressIsOn) {
  Code39 symbol("A", nullptr, false);
  std::ostringstream out;
  symbol.write(out, WriterOptions{{"compress", true}});
  // With 0 as its start position rfind can match only at the front, which makes this a prefix
  // test.
  EXPECT_EQ(out.str().rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?><!DOCTYPE svg  PUBLIC", 0), 0u);
  EXPECT_EQ(out.str().find('\n'), std::string::npos);
  EXPECT_TRUE(testing::xml_well_formed(out.str()));
}

TEST(SymbolBase, AFailingRenderWritesNoFile) {
  TempDir folder;
  Code39 symbol("A");
  // A word stands where a number is needed. The exception has to come before save creates its
  // file, or the folder would not be empty below.
  EXPECT_THROW(symbol.save(folder.file("label"), WriterOptions{{"module_width", "wide"}}),
               std::invalid_argument);
  EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
}

// A symbol with a fixed pattern, for the text picture.
class FixedPattern : public Barcode {
 public:
  explicit FixedPattern(ModulePattern pattern) : pattern_(std::move(pattern)) { set_writer(nullptr); }
  ModulePattern build() override { return pattern_; }
  // The quote and the backslash are there for the escaping check in DebugForm.
  std::string get_fullcode() const override { return "it's\\"; }
  std::string_view class_name() const override { return "FixedPattern"; }

 private:
  ModulePattern pattern_;
};

TEST(SymbolBase, TextPicture) {
  // A 1 becomes X and a 0 a blank, also at the end of a line. Several pattern lines are joined by
  // a newline, with none after the last.
  EXPECT_EQ(FixedPattern({"10110"}).to_ascii(), "X XX ");
  EXPECT_EQ(FixedPattern({"10", "01"}).to_ascii(), "X \n X");
  // An empty Code 39 still has its start and stop character, 15 modules each, with a gap of one
  // module between them: 31 in all.
  EXPECT_EQ(Code39("", nullptr, false).to_ascii(), "X   X XXX XXX X X   X XXX XXX X");
}

TEST(SymbolBase, DebugForm) {
  EXPECT_EQ(Code39("abc").repr(), "<Code39('ABCX')>");
  // The form shows the full code with its check digit: 2x1 + 3x2 + 4x3 + 5x4 + 6x5 + 7x6 = 112,
  // and 112 mod 11 = 2.
  EXPECT_EQ(PZN("123456").repr(), "<PZN7('PZN-1234562')>");
  EXPECT_EQ(PZN8("1234567").repr(), "<PZN8('PZN-12345673')>");
  // Quotes and backslashes are escaped, so the form stays unambiguous.
  EXPECT_EQ(FixedPattern({"1"}).repr(), "<FixedPattern('it\\'s\\\\')>");
}

}  // namespace
}  // namespace zebrant
