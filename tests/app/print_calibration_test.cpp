// The calibration file "labrivo-print.ini", where it places a sheet, and the
// calibration page measured on its rasterised image.
#include "app/print_calibration.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "app/calibration_page.hpp"
#include "support/tools.hpp"
#include "writer/imaging/codecs.hpp"

namespace labrivo {
namespace {

using zebrant::testing::TempDir;
using zebrant::testing::write_file;

TEST(PrintCalibration, ReadsEveryKeyWithDefaultsForTheRest) {
  // The text mixes what the parser must take: a # line, CRLF and LF ends, spaces around the equals
  // sign, an empty line, a leading plus sign and a last line without a newline.
  const PrintCalibration all = parse_calibration(
      "# measured on the office printer\r\npaper = "
      "a4\r\noffset_x_mm=-1.5\n\noffset_y_mm=+2\nscale_x_percent=100.8\n"
      "scale_y_percent=99.25");
  EXPECT_EQ(all.paper, Paper::a4);
  EXPECT_EQ(all.offset_x_mm, -1.5);
  EXPECT_EQ(all.offset_y_mm, 2);
  EXPECT_EQ(all.scale_x_percent, 100.8);
  EXPECT_EQ(all.scale_y_percent, 99.25);

  const PrintCalibration some = parse_calibration("offset_y_mm=3\n");
  EXPECT_EQ(some.paper, Paper::letter);
  EXPECT_EQ(some.offset_x_mm, 0);
  EXPECT_EQ(some.offset_y_mm, 3);
  EXPECT_EQ(some.scale_x_percent, 100);
  EXPECT_EQ(some.scale_y_percent, 100);

  TempDir folder;  // no file: the defaults
  EXPECT_EQ(read_calibration(folder.path()).paper, Paper::letter);
}

TEST(PrintCalibration, RefusesBadValuesNamingLineAndKey) {
  const struct {
    const char* text;
    const char* message;
  } cases[] = {
      {"paper=legal", "labrivo-print.ini, line 1: paper must be letter or a4, not \"legal\""},
      {"paper=A4", "labrivo-print.ini, line 1: paper must be letter or a4, not \"A4\""},
      {"\n\noffset_x_mm=1,5",
       "labrivo-print.ini, line 3: offset_x_mm must be a number from -50 to 50, not \"1,5\""},
      {"offset_x_mm=", "labrivo-print.ini, line 1: offset_x_mm must be a number from -50 to 50, not \"\""},
      {"offset_y_mm=-50.5",
       "labrivo-print.ini, line 1: offset_y_mm must be a number from -50 to 50, not \"-50.5\""},
      {"scale_x_percent=0.99",
       "labrivo-print.ini, line 1: scale_x_percent must be a number from 50 to 150, not \"0.99\""},
      {"scale_y_percent=nan",
       "labrivo-print.ini, line 1: scale_y_percent must be a number from 50 to 150, not \"nan\""},
      {"scale_y_percent=inf",
       "labrivo-print.ini, line 1: scale_y_percent must be a number from 50 to 150, not \"inf\""},
      {"scale_y_percent=100 %",
       "labrivo-print.ini, line 1: scale_y_percent must be a number from 50 to 150, not \"100 %\""},
      {"scale=101",
       "labrivo-print.ini, line 1: unknown key \"scale\"; the keys are paper, offset_x_mm, offset_y_mm, "
       "scale_x_percent and scale_y_percent"},
      {"paper a4", "labrivo-print.ini, line 1: expected key=value, not \"paper a4\""},
      {"paper=a4\npaper=letter", "labrivo-print.ini, line 2: paper is given twice"},
  };
  for (const auto& c : cases) {
    try {
      parse_calibration(c.text);
      ADD_FAILURE() << "accepted " << c.text;
    } catch (const CalibrationError& error) {
      EXPECT_STREQ(error.what(), c.message);
    }
  }
  TempDir folder;
  // A missing file means defaults, but a file that is there with a bad value, here in its second
  // line, must raise the error and not fall back to them.
  write_file(folder.file(kCalibrationFileName), "paper=letter\nscale_x_percent=x");
  EXPECT_THROW(read_calibration(folder.path()), CalibrationError);
}

TEST(PrintCalibration, CentresTheSheetThenAppliesTheCorrection) {
  // US Letter is 279.4 by 215.9 mm, A4 297 by 210.
  const Placement letter = centred_placement(PrintCalibration{}, 232.8, 180);
  // Half the free space lies on each side: (279.4 - 232.8) / 2 = 23.3 and (215.9 - 180) / 2 =
  // 17.95.
  EXPECT_NEAR(letter.x, 23.3, 1e-9);
  EXPECT_NEAR(letter.y, 17.95, 1e-9);
  EXPECT_EQ(letter.scale_x, 1);
  // The margins are (297 - 237) / 2 = 30 and (210 - 180) / 2 = 15. The offsets are handed on
  // separately, not added to x and y, and percentages become factors, 101 to 1.01.
  const Placement a4 = centred_placement(PrintCalibration{Paper::a4, 2, -1, 101, 98}, 237, 180);
  EXPECT_NEAR(a4.x, 30, 1e-9);
  EXPECT_NEAR(a4.y, 15, 1e-9);
  EXPECT_EQ(a4.offset_x, 2);
  EXPECT_EQ(a4.offset_y, -1);
  EXPECT_DOUBLE_EQ(a4.scale_x, 1.01);
  EXPECT_DOUBLE_EQ(a4.scale_y, 0.98);
}

// At 300 dpi a millimetre is 11.811 pixels and the lines are 0.2 mm (2.4 pixels) thick.
TEST(CalibrationPage, RulersAndCrossesLieWhereTheyAreSaid) {
  TempDir folder;
  const std::string pdf = folder.file("page.pdf");
  write_file(pdf, calibration_page_pdf(Paper::letter));
  // Needs pdftoppm on the search path. With -singlefile it writes page.png, without a page number
  // in the name. If the tool fails, the test stops here, before the image is read.
  ASSERT_EQ(zebrant::testing::run_command(
                {"pdftoppm", "-r", "300", "-png", "-singlefile", pdf, folder.file("page")})
                .exit_code,
            0);
  const zebrant::Image page = zebrant::read_png(folder.file("page.png"));
  // Letter is 11 by 8.5 inches, here at 300 dpi with the long side across. The millimetre
  // conversion below relies on this size.
  ASSERT_EQ(page.width(), 3300);
  ASSERT_EQ(page.height(), 2550);
  const auto dark = [&](double x_mm, double y_mm) {
    const zebrant::Rgba p =
        page.pixel(static_cast<int>(x_mm * 300 / 25.4), static_cast<int>(y_mm * 300 / 25.4));
    return p.r < 128;
  };
  // Crosses: A at (40, 40), B at (239, 40), C at (40, 175), D at (139, 107): dark
  // on both arms 3 mm from the centre, white between the arms.
  const double crosses[][2] = {{40, 40}, {239, 40}, {40, 175}, {139, 107}};
  ASSERT_EQ(cross_marks(Paper::letter).size(), 4u);
  for (const auto& [x, y] : crosses) {
    SCOPED_TRACE(std::to_string(x) + ", " + std::to_string(y));
    EXPECT_TRUE(dark(x + 3, y) && dark(x - 3, y) && dark(x, y + 3) && dark(x, y - 3));
    EXPECT_FALSE(dark(x - 3, y - 3));
  }
  // The top ruler: a tick at every millimetre from 20 mm on, 2.5 mm long, with
  // white between; the left ruler likewise.
  for (const double mm : {20.0, 21.0, 37.0, 130.0, 190.0, 250.0}) {
    EXPECT_TRUE(dark(mm, 21.5)) << mm;
    EXPECT_FALSE(dark(mm + 0.5, 21.5)) << mm;
  }
  for (const double mm : {21.0, 37.0, 130.0, 190.0}) {
    EXPECT_TRUE(dark(21.5, mm)) << mm;
    EXPECT_FALSE(dark(21.5, mm + 0.5)) << mm;
  }
  // The rulers start at 20 mm, so they end at 250 of 279.4 mm across and at 190 of 215.9 mm down,
  // the last marks probed above.
  EXPECT_EQ(ruler_length(279.4), 230);
  EXPECT_EQ(ruler_length(215.9), 170);
}

}  // namespace
}  // namespace labrivo
