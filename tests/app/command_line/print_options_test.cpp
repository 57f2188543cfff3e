// `labrivo --pages N --pdf`, `labrivo --reprint FIRST-LAST --pdf` and
// `labrivo --calibration-pdf`, run as subprocesses;
// a calibration file that cannot be used refuses the run and leaves no file.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "app/command_line.hpp"
#include "support/tools.hpp"

namespace labrivo {
namespace {

using zebrant::testing::read_file;
using zebrant::testing::run_command;
using zebrant::testing::ScopedWorkingDirectory;
using zebrant::testing::TempDir;
using zebrant::testing::write_file;

// The first test calls the parser directly and shows that the order of the options and the
// --pages=2 spelling make no difference. The others run the program in a temporary folder and
// judge it by its exit code, its messages and the files it leaves. Paper and corrections come from
// labrivo-print.ini, which names A4 in the batch test, holds a bad value in the refusal test and
// is absent in the calibration test. The finished PDFs are examined with pdfinfo and pdftotext, so
// both tools must be installed.
TEST(PrintOptions, ParseWithTheirModes) {
  for (const auto& arguments : std::vector<std::vector<std::string>>{
           {"--pages", "2", "--pdf"}, {"--pdf", "--pages", "2"}, {"--pages=2", "--pdf"}}) {
    const Command command = parse_command_line(arguments);
    EXPECT_EQ(command.mode, Command::Mode::batch);
    EXPECT_EQ(command.pages, 2);
    EXPECT_TRUE(command.pdf);
  }
  const Command reprint = parse_command_line({"--reprint", "000001-000002", "--pdf"});
  EXPECT_EQ(reprint.mode, Command::Mode::reprint);
  EXPECT_TRUE(reprint.pdf);
  EXPECT_FALSE(parse_command_line({"--pages", "2"}).pdf);
  EXPECT_EQ(parse_command_line({"--calibration-pdf"}).mode, Command::Mode::calibration_pdf);
}

TEST(PrintOptions, BatchRunSavesItsPdfBesideTheSheets) {
  TempDir folder;
  write_file(folder.file("conf.ini"), "Top\nBottom\nXYZ\n000100");
  // The A4 page expected below comes from this line; without such a file the calibration test gets
  // US Letter.
  write_file(folder.file("labrivo-print.ini"), "paper=a4\n");
  ScopedWorkingDirectory in_folder(folder.path());
  const auto result = run_command({LABRIVO_PATH, "--pages", "1", "--pdf"});
  EXPECT_EQ(result.exit_code, 0) << result.err;
  EXPECT_NE(result.err.find("labrivo: saved XYZ000100-000151 barcodes.pdf\n"), std::string::npos)
      << result.err;
  const auto info = run_command({"pdfinfo", folder.file("XYZ000100-000151 barcodes.pdf")});
  // A4 landscape in points: 297 mm / 25.4 * 72 = 841.89 and 210 mm / 25.4 * 72 = 595.276.
  EXPECT_NE(info.out.find("Page size:       841.89 x 595.276 pts (A4)"), std::string::npos) << info.out;
  EXPECT_NE(info.out.find("Pages:           1\n"), std::string::npos) << info.out;

  // A reprint's PDF holds just its labels, under a name of its own.
  const std::string issued_pdf = read_file(folder.file("XYZ000100-000151 barcodes.pdf"));
  const auto again = run_command({LABRIVO_PATH, "--reprint", "000110-000112", "--pdf"});
  EXPECT_EQ(again.exit_code, 0) << again.err;
  EXPECT_NE(again.err.find("labrivo: saved XYZ000110-000112 reprint barcodes.pdf\n"), std::string::npos)
      << again.err;
  // The "-" sends the extracted text to standard output, where the test can search it.
  const auto text = run_command({"pdftotext", folder.file("XYZ000110-000112 reprint barcodes.pdf"), "-"});
  for (const char* label : {"XYZ000110", "XYZ000111", "XYZ000112"})
    EXPECT_NE(text.out.find(label), std::string::npos) << label << "\n" << text.out;
  // The neighbours on both sides were issued on the same sheet, 100 to 151, so they would show up
  // if the reprint took in more than its range.
  for (const char* label : {"XYZ000109", "XYZ000113"})
    EXPECT_EQ(text.out.find(label), std::string::npos) << label << "\n" << text.out;
  // Compared byte for byte with the copy read before the reprint, so the issued PDF must not have
  // been written anew.
  EXPECT_EQ(read_file(folder.file("XYZ000100-000151 barcodes.pdf")), issued_pdf);
}

TEST(PrintOptions, BadCalibrationRefusesTheRunAndLeavesNoFile) {
  // Each message names the line at fault: the first file fails on its second line, after a valid
  // one, and the second on its only line, which has no line break at its end. The value 60 is a
  // proper number but lies outside -50 to 50.
  const struct {
    std::string file;
    std::string message;
  } cases[] = {
      {"paper=a4\nscale_x_percent=abc\n",
       "labrivo: labrivo-print.ini, line 2: scale_x_percent must be a number from 50 to 150, not \"abc\"\n"},
      {"offset_y_mm=60",
       "labrivo: labrivo-print.ini, line 1: offset_y_mm must be a number from -50 to 50, not \"60\"\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    TempDir folder;
    const std::string settings = "Top\nBottom\nXYZ\n000100";
    write_file(folder.file("conf.ini"), settings);
    write_file(folder.file("labrivo-print.ini"), c.file);
    ScopedWorkingDirectory in_folder(folder.path());
    // Both commands read the corrections, so both must refuse with the same text.
    const auto batch = run_command({LABRIVO_PATH, "--pages", "1", "--pdf"});
    EXPECT_EQ(batch.exit_code, 1);
    EXPECT_EQ(batch.err, c.message);
    const auto calibration = run_command({LABRIVO_PATH, "--calibration-pdf"});
    EXPECT_EQ(calibration.exit_code, 1);
    EXPECT_EQ(calibration.err, c.message);
    // An exact set of names, so a stray ledger, lock file, sheet or PDF would fail as well. As
    // conf.ini is unchanged too, the refused batch run has used up no numbers.
    EXPECT_EQ(zebrant::testing::file_names_in(folder.path()),
              (std::set<std::string>{"conf.ini", "labrivo-print.ini"}));
    EXPECT_EQ(read_file(folder.file("conf.ini")), settings);
  }
}

// The folder starts out empty: this mode needs no conf.ini, unlike the batch and reprint runs, and
// must not create one.
TEST(PrintOptions, CalibrationPdfIsOneLetterPageWithoutAFileOfCorrections) {
  TempDir folder;
  ScopedWorkingDirectory in_folder(folder.path());
  const auto result = run_command({LABRIVO_PATH, "--calibration-pdf"});
  EXPECT_EQ(result.exit_code, 0) << result.err;
  EXPECT_EQ(result.err, "labrivo: saved labrivo-calibration.pdf (US Letter, landscape)\n");
  const auto info = run_command({"pdfinfo", folder.file("labrivo-calibration.pdf")});
  // US Letter landscape, 11 by 8.5 inches at 72 points each.
  EXPECT_NE(info.out.find("Page size:       792 x 612 pts (letter)"), std::string::npos) << info.out;
  EXPECT_EQ(zebrant::testing::file_names_in(folder.path()), std::set<std::string>{"labrivo-calibration.pdf"});
}

}  // namespace
}  // namespace labrivo
