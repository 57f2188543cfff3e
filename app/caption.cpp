#include "app/caption.hpp"

#include <algorithm>
#include <memory>

#include "symbology/registry.hpp"
#include "writer/image_files.hpp"
#include "writer/image_writer.hpp"

namespace labrivo {

namespace fs = std::filesystem;
using zebrant::Image;

namespace {

constexpr zebrant::Rgba kWhite{255, 255, 255, 255};

std::optional<InkSpan> ink_on_rows(const Image& probe, int first_row, int last_row) {
  std::optional<InkSpan> ink;
  for (int y = first_row; y <= last_row; ++y) {
    for (int x = 0; x < probe.width(); ++x) {
      const zebrant::Rgba pixel = probe.pixel(x, y);
      // Grey edge pixels of smoothed letters count as ink too.
      if (pixel.r == 255 && pixel.g == 255 && pixel.b == 255) continue;
      ink = ink ? InkSpan{std::min(ink->first, x), std::max(ink->last, x)} : InkSpan{x, x};
    }
  }
  return ink;
}

// The crop of one header line, or nothing for a line that prints no ink. An
// empty line gets no probe: the library would print the probe's own code.
std::optional<Image> line_crop(const std::string& line, const fs::path& folder) {
  if (line.empty()) return std::nullopt;
  auto probe_symbol = zebrant::get_barcode_class("code39")(
      kProbeCode, std::make_shared<zebrant::ImageWriter>(), {{"add_checksum", false}});
  const std::string file = probe_symbol->save((folder / kProbeFileStem).string(), std::nullopt, line);
  // Read back from the file, as the saved probe is what we measure.
  const Image probe = zebrant::read_png(file);
  const std::optional<InkSpan> ink = find_ink(probe);
  if (!ink) return std::nullopt;
  return crop_line(probe, *ink);
}

}  // namespace

std::optional<InkSpan> find_ink(const Image& probe) {
  if (auto ink = ink_on_rows(probe, kScanRow, kScanRow)) return ink;
  return ink_on_rows(probe, kLineFirstRow, kLineLastRow);
}

Image crop_line(const Image& probe, InkSpan ink) {
  return probe.crop(ink.first - 5, kLineFirstRow, ink.last + 6, kLineLastRow);
}

std::optional<Image> compose_strip(const std::optional<Image>& top, const std::optional<Image>& bottom) {
  if (!top && !bottom) return std::nullopt;
  const int top_width = top ? top->width() : 0;
  const int bottom_width = bottom ? bottom->width() : 0;
  const int width = std::max(top_width, bottom_width);
  Image strip(width, kStripHeight, zebrant::PixelFormat::RGBA, kWhite);
  // The narrower line starts at half the difference, truncated: an odd pixel goes to its right.
  if (top) strip.paste(*top, (width - top_width) / 2, 0);
  if (bottom) strip.paste(*bottom, (width - bottom_width) / 2, kSecondLineRow);
  return strip;
}

std::optional<PlacedCaption> build_caption(const std::string& top_text, const std::string& bottom_text,
                                           const fs::path& folder) {
  const std::optional<Image> top = line_crop(top_text, folder);
  const std::optional<Image> bottom = line_crop(bottom_text, folder);
  const std::optional<Image> strip = compose_strip(top, bottom);
  if (!strip) return std::nullopt;
  zebrant::save_image(*strip, (folder / kStripFileName).string(), "PNG");
  return PlacedCaption{strip->crop(1, 1, strip->width() - 1, kStripHeight - 1), strip->width()};
}

}  // namespace labrivo
