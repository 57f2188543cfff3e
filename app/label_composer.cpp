#include "app/label_composer.hpp"

#include <algorithm>
#include <cmath>
#include <memory>

#include "app/caption_fit.hpp"
#include "app/ini_file.hpp"
#include "core/shown_text.hpp"
#include "symbology/matrix.hpp"
#include "symbology/registry.hpp"
#include "writer/image_writer.hpp"
#include "writer/text_image.hpp"

namespace labrivo {

using zebrant::Image;

namespace {

constexpr zebrant::Rgba kWhite{255, 255, 255, 255};
constexpr double kPaddingMm = 1.0;    // kept free inside the label's edges
constexpr double kMostTextMm = 3.5;   // the height of a text row on a large label
constexpr double kTextShare = 0.16;   // of the label's inner height, per text row
constexpr double kLeastBarsMm = 4.0;  // bars lower than this scan poorly

std::string millimetres(int pixels, int dpi) { return decimal_text(std::round(pixels * 254.0 / dpi) / 10); }

std::string symbology_name(const std::string& symbology) {
  if (symbology == "code39") return "Code 39";
  if (symbology == "code128") return "Code 128";
  if (symbology == "qr") return "QR Code";
  return "Data Matrix";
}

std::unique_ptr<zebrant::Barcode> make_symbol(const LabelLayout& layout, const std::string& data,
                                              std::shared_ptr<zebrant::BaseWriter> writer) {
  zebrant::ConstructorOptions options;
  if (layout.symbology == "code39") options.set("add_checksum", false);
  try {
    return zebrant::get(layout.symbology, data, std::move(writer), options);
  } catch (const std::exception& error) {
    // The library's sentence goes inside this one.
    std::string why = error.what();
    if (why.ends_with('.')) why.pop_back();
    throw layout_error(
        layout, "data",
        symbology_name(layout.symbology) + " cannot encode \"" + zebrant::shown_text(data) + "\": " + why);
  }
}

// The quiet zone of a matrix symbol in millimetres: its standard's modules,
// and never less than the label's padding, so that the texts and the label's
// edge keep clear of it. The writer makes it whole modules of whole dots.
double matrix_quiet_zone(const LabelLayout& layout) {
  const int modules =
      layout.symbology == "qr" ? zebrant::QRCode::QUIET_MODULES : zebrant::DataMatrix::QUIET_MODULES;
  return std::max(modules * layout.module_width_mm, kPaddingMm);
}

// The symbol at the layout's resolution, every module whole dots, without
// text: for a linear symbol only its bars, `bars` pixels high, between its
// quiet zones; a two-dimensional one whole, with its quiet zone all round.
Image symbol_image(const LabelLayout& layout, const std::string& data, int bars) {
  auto symbol = make_symbol(layout, data, std::make_shared<zebrant::ImageWriter>());
  zebrant::WriterOptions options{{"module_width", layout.module_width_mm},
                                 {"dpi", layout.dpi},
                                 {"snap_to_dots", true},
                                 {"write_text", false},
                                 {"text", ""}};
  if (layout.two_dimensional()) {
    options.set("quiet_zone", matrix_quiet_zone(layout));
    return std::get<Image>(symbol->render(options));
  }
  options.set("module_height", (bars + 2) * 25.4 / layout.dpi);
  Image image = std::get<Image>(symbol->render(options));
  // The layout engine leaves 1 mm above the bars and below them.
  const int top = static_cast<int>(std::ceil(zebrant::mm2px(1.0, layout.dpi)));
  return image.crop(0, top, image.width() - 1, top + bars - 1);
}

// One text row: its text centred in its height, shrunk evenly when it is
// wider than the row's width.
Image text_row(const LabelTextRow& row) {
  const Image line = zebrant::text_line_image(row.text, row.height * kTextEm, row.height);
  if (line.width() <= row.width) return line;
  const int shrunk_height =
      std::max(1, static_cast<int>(std::lround(row.height * double(row.width) / line.width())));
  Image shrunk(row.width, row.height, zebrant::PixelFormat::RGB, kWhite);
  shrunk.paste(shrink_by_area(line, row.width, shrunk_height), 0, (row.height - shrunk_height) / 2);
  return shrunk;
}

// The first of `keys` that the layout's file sets: the value to change.
std::string blamed_key(const LabelLayout& layout, std::initializer_list<const char*> keys) {
  for (const char* key : keys)
    if (layout.key_lines.contains(key)) return key;
  return *keys.begin();
}

bool blank(const std::string& text) { return text.find_first_not_of(' ') == std::string::npos; }

// The texts a label prints, top to bottom.
std::vector<std::string> printed_texts(const LabelLayout& layout, const LabelTexts& texts) {
  std::vector<std::string> rows;
  if (layout.header_lines) {
    for (const std::string* line : {&texts.top_text, &texts.bottom_text})
      if (!blank(*line)) rows.push_back(*line);
  }
  if (layout.number_text) rows.push_back(texts.number_text);
  return rows;
}

// Stacks `texts` on rows of `row_height` centred on column `centre` from row `top` on.
void stack_rows(LabelPlan& plan, const std::vector<std::string>& texts, int centre, int top, int width,
                int row_height) {
  for (const std::string& text : texts) {
    plan.rows.push_back({text, centre, top, width, row_height});
    top += row_height;
  }
}

LabelPlan plan_of(const LabelLayout& layout, const std::string& data, const LabelTexts& texts) {
  const auto [width, height] = label_pixels(layout);
  const int pad = pixels_of(kPaddingMm, layout.dpi);
  const int inner_width = width - 2 * pad, inner_height = height - 2 * pad;
  const std::vector<std::string> rows = printed_texts(layout, texts);
  const int row_height = rows.empty() ? 0
                                      : std::min<int>(std::lround(inner_height * kTextShare),
                                                      pixels_of(kMostTextMm, layout.dpi));
  const int text_height = row_height * static_cast<int>(rows.size());
  LabelPlan plan;

  if (!layout.two_dimensional()) {
    const int bars = inner_height - text_height;
    if (bars < pixels_of(kLeastBarsMm, layout.dpi)) {
      throw layout_error(layout, "label_height_mm",
                         "a label " + millimetres(height, layout.dpi) + " mm high leaves " +
                             millimetres(std::max(bars, 0), layout.dpi) +
                             " mm for the bars beside its texts; bars need at least 4 mm");
    }
    plan.symbol = symbol_image(layout, data, bars);
    // The quiet zones may reach into the label's padding, not past its edges.
    if (plan.symbol.width() > width) {
      throw layout_error(layout, blamed_key(layout, {"data", "module_width_mm", "symbology"}),
                         "the " + symbology_name(layout.symbology) + " symbol of \"" +
                             zebrant::shown_text(data) + "\" is " +
                             millimetres(plan.symbol.width(), layout.dpi) +
                             " mm wide with its quiet zones, wider than the label's " +
                             millimetres(width, layout.dpi) + " mm");
    }
    const int header_rows = static_cast<int>(rows.size()) - (layout.number_text ? 1 : 0);
    plan.symbol_left = (width - plan.symbol.width()) / 2;
    plan.symbol_top = pad + header_rows * row_height;
    stack_rows(plan, {rows.begin(), rows.begin() + header_rows}, width / 2, pad, inner_width, row_height);
    if (layout.number_text)
      stack_rows(plan, {rows.back()}, width / 2, pad + header_rows * row_height + bars, inner_width,
                 row_height);
    return plan;
  }

  plan.symbol = symbol_image(layout, data, 0);
  const int side = std::max(plan.symbol.width(), plan.symbol.height());
  // Beside the texts on a wide label, above them on a tall one. The symbol's
  // quiet zone keeps it clear of the label's edges and of the texts.
  const bool beside = width >= height * 3 / 2;
  const int room_height = beside ? height : height - text_height - pad;
  const int room_width = beside ? width - pad - text_height : width;
  if (side > room_height || side > room_width) {
    throw layout_error(layout, blamed_key(layout, {"data", "module_width_mm", "symbology"}),
                       "the " + symbology_name(layout.symbology) + " symbol of \"" +
                           zebrant::shown_text(data) + "\" is " + millimetres(side, layout.dpi) +
                           " mm square with its quiet zone at a module of " +
                           millimetres(pixels_of(layout.module_width_mm, layout.dpi), layout.dpi) +
                           " mm, too large for the label; shorten the data or make the modules smaller");
  }
  if (beside) {
    // The symbol at the left (its quiet zone is its margin), the texts
    // centred in the rest.
    const int text_left = plan.symbol.width(), text_width = width - pad - text_left;
    plan.symbol_top = (height - plan.symbol.height()) / 2;
    stack_rows(plan, rows, text_left + text_width / 2, (height - text_height) / 2, text_width, row_height);
  } else {
    // The symbol and the texts under it, together centred down the label.
    const int top = std::max(0, (height - pad - plan.symbol.height() - text_height) / 2);
    plan.symbol_left = (width - plan.symbol.width()) / 2;
    plan.symbol_top = top;
    stack_rows(plan, rows, width / 2, top + plan.symbol.height(), inner_width, row_height);
  }
  return plan;
}

}  // namespace

LabelPlan plan_label(const LabelLayout& layout, const std::string& data, const LabelTexts& texts) {
  return plan_of(layout, data, texts);
}

Image draw_label(const LabelLayout& layout, const LabelPlan& plan) {
  const auto [width, height] = label_pixels(layout);
  Image label(width, height, zebrant::PixelFormat::RGB, kWhite);
  label.paste(plan.symbol, plan.symbol_left, plan.symbol_top);
  for (const LabelTextRow& row : plan.rows) {
    const Image text = text_row(row);
    label.paste(text, row.centre - text.width() / 2, row.top);
  }
  return label;
}

Image compose_label(const LabelLayout& layout, const std::string& data, const LabelTexts& texts) {
  return draw_label(layout, plan_of(layout, data, texts));
}

void check_label_fits(const LabelLayout& layout, const std::string& data) {
  plan_of(layout, data, LabelTexts{"X", "X", data});
}

zebrant::PixelRect read_back_region(const LabelLayout& layout, const LabelPlan& plan,
                                    const zebrant::PixelRect& label) {
  if (!layout.two_dimensional()) return label;
  const int left = label.left + plan.symbol_left, top = label.top + plan.symbol_top;
  return {left, top, left + plan.symbol.width() - 1, top + plan.symbol.height() - 1};
}

zebrant::ExpectedReading label_data_reading(const LabelLayout& layout, const std::string& data) {
  auto symbol = make_symbol(layout, data, nullptr);
  return {zebrant::expected_reading(*symbol).format, data};
}

void check_layout_for_run(const LabelLayout& layout, const std::string& letter_code) {
  // Every number has six digits: what the first label needs, every label needs.
  const std::string data = label_data(layout, letter_code, "000000");
  check_label_fits(layout, data);
}

}  // namespace labrivo
