#include "writer/imaging/palette.hpp"

#include <algorithm>
#include <array>
#include <cstring>
#include <numeric>

#include "writer/imaging/byte_runs.hpp"

namespace zebrant {

namespace {

std::uint32_t rgb_key(const std::uint8_t* p) { return (std::uint32_t{p[0]} << 16) | (p[1] << 8) | p[2]; }

// Spelled out: std::equal over a run-time count of bytes becomes a call to
// memcmp for every pixel.
bool same_pixel(const std::uint8_t* a, const std::uint8_t* b, std::size_t channels) {
  return a[0] == b[0] && a[1] == b[1] && a[2] == b[2] && (channels == 3 || a[3] == b[3]);
}

// Colour -> index with open addressing: text rows change colour at nearly every
// pixel, and this lookup is then the encoder's inner loop.
class ColourIndex {
 public:
  // The index of `key`, or of a new entry for it; nothing once 256 are taken.
  std::optional<std::uint8_t> find_or_add(std::uint32_t key) {
    // Greys (anti-aliased black or white text) are looked up directly.
    const std::uint32_t grey = key & 0xff;
    const bool is_grey = key == grey * 0x010101u;
    if (is_grey && grey_[grey] >= 0) return static_cast<std::uint8_t>(grey_[grey]);
    const std::optional<std::uint8_t> index = find_or_add_hashed(key);
    if (is_grey && index) grey_[grey] = *index;
    return index;
  }

 private:
  std::optional<std::uint8_t> find_or_add_hashed(std::uint32_t key) {
    std::size_t slot = (key * 2654435761u) >> (32 - kBits);
    while (keys_[slot] != kEmpty) {
      if (keys_[slot] == key) return indices_[slot];
      slot = (slot + 1) & (kSlots - 1);
    }
    if (size_ == kMaxPaletteColours) return std::nullopt;
    keys_[slot] = key;
    indices_[slot] = static_cast<std::uint8_t>(size_);
    return static_cast<std::uint8_t>(size_++);
  }

  static constexpr int kBits = 10;  // 1024 slots: at most a quarter full
  static constexpr std::size_t kSlots = std::size_t{1} << kBits;
  static constexpr std::uint32_t kEmpty = 0xffffffff;  // keys have 24 bits
  std::array<std::uint32_t, kSlots> keys_ = make_empty();
  std::array<std::uint8_t, kSlots> indices_{};
  std::size_t size_ = 0;
  std::array<std::int16_t, 256> grey_ = make_unknown();

  static std::array<std::int16_t, 256> make_unknown() {
    std::array<std::int16_t, 256> greys;
    greys.fill(-1);
    return greys;
  }

  static std::array<std::uint32_t, kSlots> make_empty() {
    std::array<std::uint32_t, kSlots> keys;
    keys.fill(kEmpty);
    return keys;
  }
};

// A new IndexedImage of the image's size whose rows equal to the row above are
// marked and hold no indices; every other row y gets its indices from
// `index_row(y, row, above, indices, filled)`, where `above` is the image's row
// above and `filled` indices equal to that row's (both null for the first
// row). A false answer ends the scan with nothing.
template <typename IndexRow>
std::optional<IndexedImage> index_rows(const Image& image, const EncodingHints& hints, IndexRow&& index_row) {
  const std::size_t width = static_cast<std::size_t>(image.width());
  const std::size_t row_bytes = width * static_cast<std::size_t>(image.channels());
  IndexedImage result;
  result.indices.resize(width * image.height());
  result.repeats.resize(static_cast<std::size_t>(image.height()));
  const std::uint8_t* filled = nullptr;  // indices of the last row that has them, equal to the row above
  for (int y = 0; y < image.height(); ++y) {
    std::uint8_t* indices = result.indices.data() + y * width;
    const std::uint8_t* row = image.row(y);
    const std::uint8_t* above = y > 0 ? image.row(y - 1) : nullptr;
    // Most rows of a barcode repeat the row above: known from the drawing, or
    // found by one comparison.
    if (above != nullptr &&
        (hints.repeats_row_above(y) || row_bytes == 0 || std::memcmp(row, above, row_bytes) == 0)) {
      result.repeats[y] = true;
      continue;
    }
    if (!index_row(y, row, above, indices, filled)) return std::nullopt;
    filled = indices;
  }
  return result;
}

// Every pixel's index, as `index_of(pixel)` gives it (0 to 255, or -1, which
// ends the scan), into a new IndexedImage: pixels equal to the one above take
// its index without asking, whole stretches at a time, since barcodes repeat
// the row above nearly everywhere.
template <typename IndexOf>
std::optional<IndexedImage> index_pixels(const Image& image, const EncodingHints& hints, IndexOf&& index_of) {
  const std::size_t width = static_cast<std::size_t>(image.width());
  const std::size_t channels = static_cast<std::size_t>(image.channels());
  const std::size_t row_bytes = width * channels;
  return index_rows(
      image, hints,
      [&](int, const std::uint8_t* row, const std::uint8_t* above, std::uint8_t* indices,
          const std::uint8_t* filled) {
        std::size_t x = 0;
        while (x < width) {
          const std::uint8_t* p = row + x * channels;
          if (above != nullptr && same_pixel(p, above + x * channels, channels)) {
            const std::size_t same = common_length(p, above + x * channels, row_bytes - x * channels);
            const std::size_t pixels = channels == 3 ? same / 3 : same / 4;  // no division instruction
            // Between the strokes of a text the stretches are a few pixels, and a
            // call to copy them costs more than the copy: a fixed 16 bytes are
            // moved instead, those past the stretch being written again after it.
            if (pixels <= 16 && x + 16 <= width) {
              std::memcpy(indices + x, filled + x, 16);
            } else {
              std::memcpy(indices + x, filled + x, pixels);
            }
            x += pixels;
            continue;
          }
          // An int rather than an optional: the optional's two bytes in one
          // register stalled the processor at every pixel.
          const int index = index_of(p);
          if (index < 0) return false;
          indices[x++] = static_cast<std::uint8_t>(index);
        }
        return true;
      });
}

// The two loops below are compiled for the baseline processor only: versions
// for newer processors (chosen when the program starts) made every process
// ask the processor for its features first, which costs a virtual machine
// about 0.1 ms a process, more than they saved on a barcode.

// The red byte of the pixels `first` to `end` (not included) of an RGB row
// into `levels`; any bit set in the result: one of them is not grey.
unsigned red_levels(const std::uint8_t* __restrict row, std::uint8_t* __restrict levels, std::size_t first,
                    std::size_t end) {
  unsigned not_grey = 0;
  for (std::size_t x = first; x < end; ++x) {
    const std::uint8_t* p = row + x * 3;
    not_grey |= (p[0] ^ p[1]) | (p[0] ^ p[2]);
    levels[x] = p[0];
  }
  return not_grey;
}

// 1 for each of the pixels of an RGB row whose byte `channel` is `value`, else 0.
void match_channel(const std::uint8_t* __restrict row, std::uint8_t* __restrict indices, std::size_t width,
                   std::size_t channel, std::uint8_t value) {
  row += channel;
  for (std::size_t x = 0; x < width; ++x) indices[x] = row[x * 3] == value;
}

}  // namespace

std::optional<IndexedImage> exact_greys(const Image& image, const EncodingHints& hints) {
  if (image.format() == PixelFormat::RGBA) return std::nullopt;
  const bool grey = image.format() == PixelFormat::Grey;  // its bytes are the levels
  const std::size_t channels = grey ? 1 : 3;
  const std::size_t width = static_cast<std::size_t>(image.width());
  const std::size_t row_bytes = width * channels;
  // The stretches read, as offsets into the levels: their levels are counted
  // afterwards, only until there are more than 16.
  std::vector<std::pair<std::size_t, std::size_t>> stretches;
  std::optional<IndexedImage> result =
      index_rows(image, hints,
                 [&](int y, const std::uint8_t* row, const std::uint8_t* above, std::uint8_t* levels,
                     const std::uint8_t* filled) {
                   // A row that differs from the one above mostly does so in one stretch (the
                   // text, the bars' first row): the pixels before and after it take the
                   // levels above, and the stretch is read whole, which costs less than
                   // finding those of its pixels that equal the ones above.
                   std::size_t first = 0, end = width;
                   if (above != nullptr) {
                     first = common_length(row, above, row_bytes) / channels;
                     end = width - common_length_from_end(row + first * channels, above + first * channels,
                                                          row_bytes - first * channels) /
                                       channels;
                     std::memcpy(levels, filled, first);
                     std::memcpy(levels + end, filled + end, width - end);
                   }
                   if (grey) {
                     std::memcpy(levels + first, row + first, end - first);
                   } else if (red_levels(row, levels, first, end) != 0) {
                     return false;
                   }
                   stretches.emplace_back(y * width + first, y * width + end);
                   return true;
                 });
  if (!result) return std::nullopt;
  // From the last stretch back: text, with its many levels, mostly lies below
  // the bars, whose rows have two. Levels are only marked in the loop (a
  // count there would wait on each mark), and counted after each stretch.
  std::array<std::uint8_t, 256> seen{};
  std::size_t level_count = 0;
  for (auto stretch = stretches.rbegin(); stretch != stretches.rend() && level_count <= 16; ++stretch) {
    for (std::size_t i = stretch->first; i < stretch->second; ++i) seen[result->indices[i]] = 1;
    level_count = static_cast<std::size_t>(std::accumulate(seen.begin(), seen.end(), 0));
  }
  if (level_count > 16) {
    result->grey_levels = true;
    return result;
  }
  // Few levels (a symbol without text): they become a palette, darkest first,
  // and the rows read are given their indices in place of their levels.
  std::array<std::uint8_t, 256> index_of{};
  for (std::size_t level = 0; level < seen.size(); ++level) {
    if (!seen[level]) continue;
    index_of[level] = static_cast<std::uint8_t>(result->palette.size());
    const auto grey = static_cast<std::uint8_t>(level);
    result->palette.push_back(Rgba{grey, grey, grey});
  }
  const auto each_row_read = [&](auto&& give_indices) {
    for (std::size_t y = 0; y < result->repeats.size(); ++y) {
      if (!result->repeats[y]) give_indices(result->indices.data() + y * width);
    }
  };
  if (result->palette.size() == 2) {  // dark and light: a comparison the processor makes 16 at a time
    const std::uint8_t light = result->palette[1].r;
    each_row_read([&](std::uint8_t* levels) {
      for (std::size_t x = 0; x < width; ++x) levels[x] = levels[x] == light;
    });
  } else {
    each_row_read([&](std::uint8_t* levels) {
      for (std::size_t x = 0; x < width; ++x) levels[x] = index_of[levels[x]];
    });
  }
  return result;
}

std::optional<IndexedImage> declared_two_colours(const Image& image, const EncodingHints& hints) {
  const auto& declared = hints.two_colours;
  if (image.format() != PixelFormat::RGB || !declared || image.empty()) return std::nullopt;
  const auto rgb = [](Rgba colour) { return std::array<std::uint8_t, 3>{colour.r, colour.g, colour.b}; };
  std::array<std::uint8_t, 3> first = rgb(declared->first), second = rgb(declared->second);
  const auto channel = static_cast<std::size_t>(
      std::mismatch(first.begin(), first.end(), second.begin()).first - first.begin());
  if (channel == first.size()) return std::nullopt;  // one colour: the scans find out whether it is grey
  // exact_greys puts the darker grey first; exact_palette the colour of the first pixel.
  const bool greys =
      first[0] == first[1] && first[1] == first[2] && second[0] == second[1] && second[1] == second[2];
  if (greys ? first[0] > second[0] : image.row(0)[channel] != first[channel]) std::swap(first, second);
  const std::uint8_t second_value = second[channel];
  const std::size_t width = static_cast<std::size_t>(image.width());
  std::optional<IndexedImage> result = index_rows(
      image, hints,
      [&](int, const std::uint8_t* row, const std::uint8_t*, std::uint8_t* indices, const std::uint8_t*) {
        match_channel(row, indices, width, channel, second_value);
        return true;
      });
  for (const auto& colour : {first, second}) result->palette.push_back(Rgba{colour[0], colour[1], colour[2]});
  return result;
}

std::optional<IndexedImage> exact_palette(const Image& image, const EncodingHints& hints) {
  ColourIndex index_of;
  std::vector<Rgba> palette;
  std::uint32_t last_key = 0xffffffff;
  std::uint8_t last_index = 0;
  std::optional<IndexedImage> result = index_pixels(image, hints, [&](const std::uint8_t* p) {
    const std::uint32_t key = rgb_key(p);
    if (key == last_key) return int{last_index};  // runs of one colour are the common case
    const std::optional<std::uint8_t> index = index_of.find_or_add(key);
    if (!index) return -1;
    if (*index == palette.size()) palette.push_back(Rgba{p[0], p[1], p[2]});
    last_key = key;
    last_index = *index;
    return int{last_index};
  });
  if (result) result->palette = std::move(palette);
  return result;
}

void fill_repeated_rows(IndexedImage& indexed, std::size_t width) {
  for (std::size_t y = 1; y < indexed.repeats.size(); ++y) {
    if (!indexed.repeats[y]) continue;
    std::uint8_t* row = indexed.indices.data() + y * width;
    std::copy_n(row - width, width, row);
  }
}

}  // namespace zebrant
