// PDF and EPS output read back by independent tools: poppler for page size,
// fonts, images and text; Ghostscript for EPS; zbar on the rasterised page.
#include "zebrant/build_config.hpp"
#if ZEBRANT_HAS_VECTOR

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <sstream>

#include "support/tools.hpp"
#include "symbology/registry.hpp"
#include "writer/file_output.hpp"
#include "writer/vector/vector_writer.hpp"

namespace zebrant {
namespace {

using testing::run_command;
using testing::TempDir;

// The zeros are also what pdf_page_size returns when pdfinfo reports no size, so a size check then
// fails with a plain mismatch.
struct PageSize {
  double width = 0, height = 0;  // points
};

PageSize pdf_page_size(const std::string& pdf) {
  const auto info = run_command({"pdfinfo", pdf});
  std::smatch match;
  const std::regex size(R"(Page size:\s+([0-9.]+) x ([0-9.]+) pts)");
  if (!std::regex_search(info.out, match, size)) return {};
  return {std::stod(match[1]), std::stod(match[2])};
}

// Returns -1 when pdfinfo prints no page count, a value that no real document can match.
int pdf_pages(const std::string& pdf) {
  const auto info = run_command({"pdfinfo", pdf});
  std::smatch match;
  if (!std::regex_search(info.out, match, std::regex(R"(Pages:\s+(\d+))"))) return -1;
  return std::stoi(match[1]);
}

// The rows of `pdffonts` below its two header lines.
std::vector<std::string> pdf_font_rows(const std::string& pdf) {
  std::istringstream lines(run_command({"pdffonts", pdf}).out);
  std::vector<std::string> rows;
  std::string line;
  // The counter includes blank lines, so the header is skipped by position, whatever it contains.
  for (int n = 0; std::getline(lines, line); ++n) {
    if (n >= 2 && !line.empty()) rows.push_back(line);
  }
  return rows;
}

// Lines of `pdfimages -list` below its two header lines: one per raster image.
int pdf_images(const std::string& pdf) {
  std::istringstream lines(run_command({"pdfimages", "-list", pdf}).out);
  // Starts at -2 to cancel the two header lines: three lines of output give 1 image. No output at
  // all leaves -2, which a test expecting 0 images doesn't accept.
  int count = -2;
  for (std::string line; std::getline(lines, line);) count += !line.empty();
  return count;
}

// Line breaks and the form feed that pdftotext puts after a page are dropped, so text can be
// compared as one string; spaces stay, as in "Sheet 7".
std::string pdf_text(const std::string& pdf) {
  std::string text = run_command({"pdftotext", pdf, "-"}).out;
  text.erase(std::remove_if(text.begin(), text.end(), [](char c) { return c == '\n' || c == '\f'; }),
             text.end());
  return text;
}

// The PDF's own path serves as the output root, to which pdftoppm adds ".png": label.pdf becomes
// label.pdf.png. Without -singlefile a page number would come in between and the decoder would
// look for the wrong file.
std::vector<std::string> scan_pdf(const std::string& pdf, const std::vector<std::string>& extra = {}) {
  const auto result = run_command({"pdftoppm", "-r", "300", "-png", "-singlefile", pdf, pdf});
  // The error is returned as if it were a decoded symbol, so the caller's comparison fails and
  // prints the reason.
  if (result.exit_code != 0) return {"pdftoppm failed: " + result.err};
  return testing::zbar_decode(pdf + ".png", extra);
}

// -dEPSCrop makes the picture the size of the bounding box instead of a default page, so a box
// that cuts into the bars would spoil the scan. -dBATCH and -dNOPAUSE keep Ghostscript from
// waiting for input.
std::vector<std::string> scan_eps(const std::string& eps) {
  const auto result = run_command({"gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-dEPSCrop", "-r600",
                                   "-sDEVICE=png16m", "-sOutputFile=" + eps + ".png", eps});
  if (result.exit_code != 0) return {"gs failed: " + result.err};
  return testing::zbar_decode(eps + ".png");
}

// A Code 39 symbol of ten characters without check character: 191 modules,
// 2 x 2.54 + 191 x 0.2 = 43.28 mm wide; with text 2 + 15 + 10 x 0.352777778 / 2
// + 5 = 23.763889 mm high, without 17 mm. In points (x 72 / 25.4): 122.683 by
// 67.362, or 48.189 high.
TEST(PdfWriter, PageIsTheSymbolSizeWithEmbeddedSelectableTextAndNoImages) {
  TempDir folder;
  // The check character is switched off to match the ten characters the sizes are worked out from;
  // it would widen the symbol and appear in the scan.
  auto symbol = get("code39", "HERB000123", std::make_shared<PDFWriter>(), {{"add_checksum", false}});
  const std::string file = symbol->save(folder.file("label"));
  EXPECT_EQ(file, folder.file("label.pdf"));
  EXPECT_EQ(pdf_pages(file), 1);
  const PageSize size = pdf_page_size(file);
  EXPECT_NEAR(size.width, 122.683, 0.01);
  EXPECT_NEAR(size.height, 67.362, 0.01);
  // No raster image in the file means that the bars were drawn as vector shapes.
  EXPECT_EQ(pdf_images(file), 0);
  const auto fonts = pdf_font_rows(file);
  ASSERT_EQ(fonts.size(), 1u);
  EXPECT_NE(fonts[0].find("DejaVuSansMono"), std::string::npos) << fonts[0];
  // The three columns of pdffonts matched here say that the font is embedded, is a subset and has
  // a Unicode map; the map is what lets text be copied out as characters.
  EXPECT_TRUE(std::regex_search(fonts[0], std::regex(R"(\byes\s+yes\s+yes\b)")))
      << "embedded subset: " << fonts[0];
  EXPECT_EQ(pdf_text(file), "HERB000123");
  EXPECT_EQ(scan_pdf(file), std::vector<std::string>{"HERB000123"});

  // Without text: 17 mm high, no font at all.
  const std::string bare = symbol->save(folder.file("bare"), WriterOptions{{"write_text", false}});
  EXPECT_NEAR(pdf_page_size(bare).height, 48.189, 0.01);
  EXPECT_TRUE(pdf_font_rows(bare).empty());
  EXPECT_EQ(scan_pdf(bare), std::vector<std::string>{"HERB000123"});
}

TEST(PdfWriter, EverySymbologyScansAfterRasterisation) {
  struct Case {
    const char* name;
    const char* code;
    // What zbar reports, which can differ from the input: EAN-13 gains its check digit 7, and
    // UPC-A gains check digit 2 and is read as a 13-digit EAN with a leading 0.
    std::string expected;
    // Passed on to zbar; for ITF it lowers the minimum length of Interleaved 2 of 5 to two digits.
    std::vector<std::string> zbar_options;
  };
  const Case cases[] = {
      {"code128", "Herb-000123", "Herb-000123", {}},
      {"ean13", "590123412345", "5901234123457", {}},
      {"upca", "03600029145", "0036000291452", {}},
      {"itf", "12345670", "12345670", {"-Si25.min-length=2"}},
  };
  TempDir folder;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string file = generate(c.name, c.code, std::make_shared<PDFWriter>(), folder.file(c.name));
    EXPECT_EQ(scan_pdf(file, c.zbar_options), std::vector<std::string>{c.expected});
  }
}

TEST(PdfWriter, OptionsShapeThePage) {
  TempDir folder;
  // 1 mm taller bars and 1 mm wider quiet zones: 2 mm wider (5.669 pt), 10 mm taller (28.346 pt).
  auto symbol = get("code39", "HERB000123", std::make_shared<PDFWriter>(), {{"add_checksum", false}});
  // The last argument replaces the printed text but not the encoded data: the page reads "Sheet 7"
  // while the bars still scan as HERB000123.
  const std::string file = symbol->save(
      folder.file("big"),
      WriterOptions{{"module_height", 25.0}, {"quiet_zone", 3.54}, {"foreground", "navy"}}, "Sheet 7");
  const PageSize size = pdf_page_size(file);
  // The quiet zone counts on both sides: 2 x (3.54 - 2.54) = 2 mm, and 2 x 72 / 25.4 = 5.669
  // points.
  EXPECT_NEAR(size.width, 122.683 + 5.669, 0.01);
  EXPECT_NEAR(size.height, 67.362 + 28.346, 0.01);
  EXPECT_EQ(pdf_text(file), "Sheet 7");
  EXPECT_EQ(scan_pdf(file), std::vector<std::string>{"HERB000123"});
}

TEST(EpsWriter, BoundingBoxIsTheSymbolAndGhostscriptRendersAScannableSymbol) {
  TempDir folder;
  auto symbol = get("code39", "HERB000123", std::make_shared<EPSWriter>(), {{"add_checksum", false}});
  const std::string file = symbol->save(folder.file("label"));
  EXPECT_EQ(file, folder.file("label.eps"));
  const std::string eps = testing::read_file(file);
  // A search backwards from position 0 can match at the very start and nowhere else, so this tests
  // for a prefix.
  EXPECT_EQ(eps.rfind("%!PS-Adobe-3.0 EPSF-3.0", 0), 0u);
  // The match keeps iterators into eps, so that string must stay alive and unchanged while box is
  // read.
  std::smatch box;
  // Whole points, rounded outward.
  ASSERT_TRUE(std::regex_search(eps, box, std::regex(R"(%%BoundingBox: (\d+) (\d+) (\d+) (\d+))")));
  EXPECT_EQ(std::stoi(box[3]) - std::stoi(box[1]), 123);
  // The height tells outward rounding from rounding to nearest: 67.362 points becomes 68, not 67.
  EXPECT_EQ(std::stoi(box[4]) - std::stoi(box[2]), 68);
  EXPECT_NE(eps.find("DejaVuSansMono"), std::string::npos);
  EXPECT_EQ(scan_eps(file), std::vector<std::string>{"HERB000123"});
}

TEST(VectorWriters, WriteSendsTheDocumentToTheStream) {
  std::ostringstream pdf, eps;
  get("code39", "AB12", std::make_shared<PDFWriter>())->write(pdf);
  get("code39", "AB12", std::make_shared<EPSWriter>())->write(eps);
  EXPECT_EQ(pdf.str().rfind("%PDF-", 0), 0u);
  // The end marker shows that the stream got the document through to its end, not just its header.
  EXPECT_NE(pdf.str().find("%%EOF"), std::string::npos);
  EXPECT_EQ(eps.str().rfind("%!PS-Adobe-3.0 EPSF-3.0", 0), 0u);
}

TEST(VectorWriters, AFolderThatCannotBeWrittenFailsAndLeavesNoFile) {
  TempDir folder;
  // A file where the folder should be: nothing can be created in it, whatever
  // the rights of the user running the tests.
  const std::filesystem::path blocked = folder.path() / "blocked";
  testing::write_file(blocked.string(), "");
  // The element type is spelled out because a braced list of two different pointer types has no
  // common type to deduce.
  for (const std::shared_ptr<BaseWriter>& writer :
       {std::shared_ptr<BaseWriter>(std::make_shared<PDFWriter>()),
        std::shared_ptr<BaseWriter>(std::make_shared<EPSWriter>())}) {
    EXPECT_THROW(generate("code39", "AB12", writer, (blocked / "label").string()), FileWriteError);
  }
  // And a document that cannot be renamed into place leaves no temporary file.
  std::filesystem::create_directories(folder.path() / "label.pdf" / "in the way");
  // The target name is a folder with something in it, which a rename can't replace with a file.
  EXPECT_THROW(generate("code39", "AB12", std::make_shared<PDFWriter>(), folder.file("label")),
               FileWriteError);
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
    names.push_back(entry.path().filename().string());
  // Directory iteration has no fixed order, so the names are sorted before they are compared. The
  // two obstacles must be all that is left.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"blocked", "label.pdf"}));
}

}  // namespace
}  // namespace zebrant

#endif  // ZEBRANT_HAS_VECTOR
