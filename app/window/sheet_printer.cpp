/*
 * Draws each sheet's image on a page of its own, with the painter working in millimetres from the
 * paper's corner. The paper comes from the calibration for the default layout and from the layout
 * itself for others. The page layout is set first, then the painter is started, and only then are
 * the sheets read and drawn one by one. An unreadable sheet therefore stops the run after the ones
 * before it were drawn.
 */
#include "app/window/sheet_printer.hpp"

#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>

#include <stdexcept>

#include "app/sheet_pdf.hpp"

namespace labrivo {

void print_sheets(QPrinter& printer, const std::vector<std::filesystem::path>& sheets,
                  const LabelLayout& layout, const PrintCalibration& calibration) {
  if (layout.stock == Stock::roll) {
    throw std::runtime_error("The layout " + layout.name +
                             " is a roll: send its ZPL file to the thermal printer instead.");
  }
  const bool sheet_52 = layout.name == kDefaultLayoutName;
  printer.setFullPage(true);  // the page's origin is the paper's corner
  const QPageLayout page =
      sheet_52 ? QPageLayout(QPageSize(calibration.paper == Paper::a4 ? QPageSize::A4 : QPageSize::Letter),
                             QPageLayout::Landscape, QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter)
               : QPageLayout(
                     QPageSize(QSizeF(layout.paper_width_mm, layout.paper_height_mm), QPageSize::Millimeter),
                     QPageLayout::Portrait, QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
  if (!printer.setPageLayout(page)) throw std::runtime_error("The printer does not take the paper size.");
  QPainter painter;
  if (!painter.begin(&printer)) throw std::runtime_error("The printer could not be started.");
  // Dots per inch over 25.4 mm per inch: 300 dpi gives about 11.81 pixels per millimetre.
  const double pixels_per_mm_x = printer.logicalDpiX() / 25.4;
  const double pixels_per_mm_y = printer.logicalDpiY() / 25.4;
  // A layout's page image is the whole paper; the 52-up sheet is centred on it.
  const double width = sheet_52 ? kSheetWidthMm : layout.paper_width_mm;
  const double height = sheet_52 ? kSheetHeightMm : layout.paper_height_mm;
  Placement place = centred_placement(calibration, width, height);
  // An image of the whole paper starts at the corner; the calibration's offset and scale still
  // apply to it.
  if (!sheet_52) place.x = place.y = 0;
  for (std::size_t i = 0; i < sheets.size(); ++i) {
    const QImage sheet(QString::fromStdString(sheets[i].string()));
    if (sheet.isNull()) {
      painter.end();
      throw std::runtime_error("Cannot read the sheet " + sheets[i].filename().string() + " to print it.");
    }
    // begin() has already opened the first page, so a new one is needed only between sheets.
    if (i > 0) printer.newPage();
    // Saved and restored for each sheet, as the scales and shifts would otherwise add up from page
    // to page.
    painter.save();
    // In millimetres from the paper's corner, with the printer's correction.
    painter.scale(pixels_per_mm_x, pixels_per_mm_y);
    // The painter applies the last transform first: x = 10 mm with scale 1.01 and offset 0.5
    // becomes 10.1, then 10.6 mm, then pixels. The offset is thus in paper millimetres, not
    // stretched by the correction.
    painter.translate(place.offset_x, place.offset_y);
    painter.scale(place.scale_x, place.scale_y);
    painter.drawImage(QRectF(place.x, place.y, width, height), sheet);
    painter.restore();
  }
  painter.end();
}

}  // namespace labrivo
