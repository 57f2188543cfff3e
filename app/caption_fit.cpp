/*
 * Finds where a caption strip lands in a label's cell and scales down one that would overrun it.
 * fit_caption is the entry point: caption_fits decides, fitting_caption_width searches for the new
 * width, and shrink_by_area resamples the pixels with weights from area_spans. Both the decision
 * and the search go through caption_columns, so that function must match the way captions are
 * really pasted.
 */
#include "app/caption_fit.hpp"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <vector>

#include "app/label_sheet.hpp"

namespace labrivo {

using zebrant::Image;

CellColumns caption_columns(int strip_width, int symbol_width) {
  // The strip's first column is not carried (see PlacedCaption); the rest is
  // pasted at column 60 plus the centring shift, truncated toward zero.
  const int shift = (symbol_width - strip_width) / 2;
  // `last` is inclusive and the carried piece is one column narrower than the strip, hence the 2:
  // a strip of 300 carries 299 columns, from first to first + 298.
  return {kBarsColumn + shift, kBarsColumn + shift + strip_width - 2};
}

bool caption_fits(int strip_width, int symbol_width, int margin) {
  const CellColumns columns = caption_columns(strip_width, symbol_width);
  return columns.first >= margin && columns.last <= kCellWidth - 1 - margin;
}

// Narrows one pixel at a time. The search ends at 2 even if that does not fit, because the piece
// is one pixel narrower than the strip and shrink_by_area needs at least one.
int fitting_caption_width(int strip_width, int symbol_width) {
  int width = strip_width;
  while (width > 2 && !caption_fits(width, symbol_width, kCaptionMargin)) --width;
  return width;
}

namespace {

// Weights of the source pixels that each of `to` target pixels covers when
// `from` pixels are squeezed into them: the overlap of [i, i+1) scaled with
// the target's span.
struct Span {
  int first;
  std::vector<double> weights;
};

std::vector<Span> area_spans(int from, int to) {
  std::vector<Span> spans(static_cast<std::size_t>(to));
  const double ratio = static_cast<double>(from) / to;
  for (int t = 0; t < to; ++t) {
    const double start = t * ratio, end = (t + 1) * ratio;
    Span& span = spans[static_cast<std::size_t>(t)];
    span.first = static_cast<int>(std::floor(start));
    // The test against `from` matters when rounding puts the last `end` slightly above it; without
    // it a span could reach past the image.
    for (int s = span.first; s < from && s < end; ++s) {
      const double overlap = std::min<double>(end, s + 1) - std::max<double>(start, s);
      span.weights.push_back(overlap / ratio);
    }
  }
  return spans;
}

}  // namespace

Image shrink_by_area(const Image& image, int width, int height) {
  if (width < 1 || height < 1 || width > image.width() || height > image.height()) {
    throw std::invalid_argument("shrink_by_area only shrinks, to at least one pixel.");
  }
  const int channels = image.channels();
  const std::vector<Span> columns = area_spans(image.width(), width);
  const std::vector<Span> rows = area_spans(image.height(), height);
  // Columns first, into sums kept in floating point, then rows.
  std::vector<double> narrowed(static_cast<std::size_t>(width) * image.height() * channels, 0.0);
  for (int y = 0; y < image.height(); ++y) {
    const std::uint8_t* source = image.row(y);
    double* target = narrowed.data() + static_cast<std::size_t>(y) * width * channels;
    for (int x = 0; x < width; ++x) {
      const Span& span = columns[static_cast<std::size_t>(x)];
      for (std::size_t k = 0; k < span.weights.size(); ++k) {
        const std::uint8_t* pixel = source + (span.first + static_cast<int>(k)) * channels;
        for (int c = 0; c < channels; ++c) target[x * channels + c] += span.weights[k] * pixel[c];
      }
    }
  }
  Image result(width, height, image.format(), zebrant::Rgba{255, 255, 255, 255});
  for (int y = 0; y < height; ++y) {
    const Span& span = rows[static_cast<std::size_t>(y)];
    std::uint8_t* target = result.row(y);
    for (int i = 0; i < width * channels; ++i) {
      double sum = 0;
      for (std::size_t k = 0; k < span.weights.size(); ++k) {
        sum += span.weights[k] *
               narrowed[static_cast<std::size_t>(span.first + static_cast<int>(k)) * width * channels + i];
      }
      // The only rounding in both passes, so the first pass adds no error of its own.
      target[i] = static_cast<std::uint8_t>(std::clamp(std::lround(sum), 0L, 255L));
    }
  }
  return result;
}

PlacedCaption fit_caption(const PlacedCaption& caption, int symbol_width, bool* shrunk) {
  if (shrunk) *shrunk = false;
  // Tested without a margin, so a caption close to the edge but inside its cell stays untouched.
  // kCaptionMargin counts only once shrinking is needed.
  if (caption_fits(caption.strip_width, symbol_width)) return caption;
  const int strip_width = fitting_caption_width(caption.strip_width, symbol_width);
  const Image& piece = caption.piece;
  const int width = strip_width - 1;
  const double scale = static_cast<double>(width) / piece.width();
  // A piece 600 wide and 47 high that must become 450 wide has a scale of 0.75, so its height is
  // 35.25, rounded to 35. It is pasted (47 - 35) / 2 = 6 rows down.
  const int height = std::max(1, static_cast<int>(std::lround(piece.height() * scale)));
  // The smaller caption keeps the piece's size in rows and its centre.
  Image fitted(width, piece.height(), piece.format(), zebrant::Rgba{255, 255, 255, 255});
  fitted.paste(shrink_by_area(piece, width, height), 0, (piece.height() - height) / 2);
  if (shrunk) *shrunk = true;
  return PlacedCaption{std::move(fitted), strip_width};
}

}  // namespace labrivo
