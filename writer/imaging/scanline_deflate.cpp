#include "writer/imaging/scanline_deflate.hpp"

#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <utility>
#include <vector>

#include "writer/imaging/byte_runs.hpp"
#include "writer/imaging/encoders.hpp"

namespace zebrant {

namespace {

constexpr std::size_t kMinMatch = 3;
constexpr std::size_t kMaxMatch = 258;
constexpr std::size_t kMaxDistance = 32768;
constexpr unsigned kEndOfBlock = 256;

// RFC 1951, 3.2.5: length codes 257 to 285 and distance codes 0 to 29.
constexpr std::array<unsigned, 29> kLengthBase = {3,  4,  5,  6,   7,   8,   9,   10,  11, 13,
                                                  15, 17, 19, 23,  27,  31,  35,  43,  51, 59,
                                                  67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr std::array<unsigned, 29> kLengthExtra = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                                   2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr std::array<unsigned, 30> kDistanceBase = {
    1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
    193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr std::array<unsigned, 30> kDistanceExtra = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                                     6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

// Deflate's bit order: values least significant bit first, Huffman codes most
// significant bit first. Bytes go straight into the string, into room made
// beforehand, so that the writer's state can stay in registers.
class BitWriter {
 public:
  explicit BitWriter(std::string& out) : out_(out), cursor_(out.data() + out.size()), end_(cursor_) {}

  // Room for codes that take up to `bytes` bytes.
  void make_room(std::size_t bytes) {
    if (static_cast<std::size_t>(end_ - cursor_) >= bytes + 4) return;
    const std::size_t used = static_cast<std::size_t>(cursor_ - out_.data());
    out_.resize(std::max(2 * out_.size(), used + bytes + 4));
    cursor_ = out_.data() + used;
    end_ = out_.data() + out_.size();
  }

  void bits(std::uint32_t value, unsigned count) {
    buffer_ |= std::uint64_t{value} << count_;
    count_ += count;
    if (count_ >= 32) {  // four whole bytes out at once
      if constexpr (std::endian::native == std::endian::little) {
        const auto low = static_cast<std::uint32_t>(buffer_);
        std::memcpy(cursor_, &low, 4);
      } else {
        for (int i = 0; i < 4; ++i) cursor_[i] = static_cast<char>(buffer_ >> (8 * i));
      }
      cursor_ += 4;
      buffer_ >>= 32;
      count_ -= 32;
    }
  }

  // Writes out what is left, the last byte padded with zero bits, and cuts
  // the string to what was written.
  void flush() {
    make_room(8);
    for (; count_ > 0; count_ = count_ > 8 ? count_ - 8 : 0, buffer_ >>= 8)
      *cursor_++ = static_cast<char>(buffer_);
    out_.resize(static_cast<std::size_t>(cursor_ - out_.data()));
  }

 private:
  std::string& out_;
  char* cursor_;
  char* end_;
  std::uint64_t buffer_ = 0;
  unsigned count_ = 0;
};

struct Code {
  std::uint16_t bits;  // already reversed into deflate's bit order
  std::uint8_t length;
};

constexpr Code reversed(unsigned code, unsigned length) {
  unsigned result = 0;
  for (unsigned i = 0; i < length; ++i) result |= ((code >> i) & 1u) << (length - 1 - i);
  return Code{static_cast<std::uint16_t>(result), static_cast<std::uint8_t>(length)};
}

// The fixed literal/length code (RFC 1951, 3.2.6).
constexpr std::array<Code, 288> kLiteralCodes = [] {
  std::array<Code, 288> codes{};
  for (unsigned symbol = 0; symbol < 288; ++symbol) {
    codes[symbol] = symbol < 144   ? reversed(0x30 + symbol, 8)
                    : symbol < 256 ? reversed(0x190 + (symbol - 144), 9)
                    : symbol < 280 ? reversed(symbol - 256, 7)
                                   : reversed(0xc0 + (symbol - 280), 8);
  }
  return codes;
}();

// The fixed distance code: five bits, reversed.
constexpr std::array<Code, 30> kDistanceCodes = [] {
  std::array<Code, 30> codes{};
  for (unsigned code = 0; code < 30; ++code) codes[code] = reversed(code, 5);
  return codes;
}();

void literal_or_length(BitWriter& writer, unsigned symbol) {
  writer.bits(kLiteralCodes[symbol].bits, kLiteralCodes[symbol].length);
}

// The length code (0 for 257, ... 28 for 285) of every length from 3 to 258.
constexpr std::array<std::uint8_t, kMaxMatch + 1> kLengthCodes = [] {
  std::array<std::uint8_t, kMaxMatch + 1> codes{};
  for (std::size_t length = kMinMatch; length <= kMaxMatch; ++length) {
    std::size_t code = 0;
    while (code + 1 < kLengthBase.size() && kLengthBase[code + 1] <= length) ++code;
    codes[length] = static_cast<std::uint8_t>(code);
  }
  return codes;
}();

// Bits as they go out: a code in deflate's bit order and the extra bits after it.
struct Bits {
  std::uint32_t value = 0;
  unsigned count = 0;
};

// Every length from 3 to 258 as written: its symbol's code (7 or 8 bits) and
// its extra bits (up to 5).
constexpr std::array<Bits, kMaxMatch + 1> kLengths = [] {
  std::array<Bits, kMaxMatch + 1> lengths{};
  for (std::size_t length = kMinMatch; length <= kMaxMatch; ++length) {
    const unsigned code = kLengthCodes[length];
    const Code symbol = kLiteralCodes[257 + code];
    const auto extra = static_cast<std::uint32_t>(length - kLengthBase[code]);
    lengths[length] = Bits{symbol.bits | (extra << symbol.length), symbol.length + kLengthExtra[code]};
  }
  return lengths;
}();

// A distance from 1 to 32768 as written: its code (5 bits; two codes for
// every power of two) and its extra bits (up to 13).
constexpr Bits distance_bits(std::size_t distance) {
  const auto x = static_cast<unsigned>(distance - 1);
  const int high = x < 4 ? 0 : std::bit_width(x) - 1;
  const unsigned code = x < 4 ? x : 2 * static_cast<unsigned>(high) + ((x >> (high - 1)) & 1u);
  const auto extra = static_cast<std::uint32_t>(distance - kDistanceBase[code]);
  return Bits{kDistanceCodes[code].bits | (extra << 5), 5 + kDistanceExtra[code]};
}

// A run of the byte before: a reference one byte back.
constexpr Bits kRunDistance = distance_bits(1);

// One back reference of kMinMatch to kMaxMatch bytes: at most 13 + 18 bits,
// written at once.
void reference(BitWriter& writer, std::size_t length, Bits distance) {
  const Bits& coded = kLengths[length];
  writer.bits(coded.value | (distance.value << coded.count), coded.count + distance.count);
}

// `length` (at least kMinMatch) bytes that repeat those `distance` bytes back,
// in pieces deflate can code: none longer than kMaxMatch, none shorter than
// kMinMatch.
void repeat(BitWriter& writer, std::size_t length, Bits distance) {
  writer.make_room(4 * (length / kMaxMatch + 2));  // a piece is at most 31 bits
  std::size_t longest = length / kMaxMatch;
  std::size_t rest = length % kMaxMatch;
  // A rest too short for a piece of its own takes bytes from the last longest piece.
  const bool borrow = longest > 0 && rest > 0 && rest < kMinMatch;
  if (borrow) --longest;
  // The copies of a row run to thousands of bytes: the same code many times.
  for (std::size_t i = 0; i < longest; ++i) reference(writer, kMaxMatch, distance);
  if (borrow) {
    reference(writer, kMaxMatch + rest - kMinMatch, distance);
    reference(writer, kMinMatch, distance);
  } else if (rest > 0) {
    reference(writer, rest, distance);
  }
}

// One scanline (filter byte and row) that differs from the one above: each
// position takes the longer of a run of the byte before it and a stretch equal
// to the line above, or a literal when neither reaches kMinMatch.
void encode_line(BitWriter& writer, const std::uint8_t* line, const std::uint8_t* above, std::size_t stride,
                 Bits line_distance, const std::uint8_t* before_line) {
  // Each position takes one code: a literal of up to 9 bits for one byte or a
  // reference of up to 31 bits for three or more.
  writer.make_room(2 * stride);
  std::size_t i = 0;
  while (i < stride) {
    const std::size_t limit = stride - i;
    const std::uint8_t* previous = i > 0 ? line + i - 1 : before_line;
    // The first byte settles most positions of a row of text without a scan.
    const std::size_t run =
        previous != nullptr && line[i] == *previous ? run_length(line + i, *previous, limit) : 0;
    const std::size_t vertical =
        above != nullptr && line[i] == above[i] ? common_length(line + i, above + i, limit) : 0;
    if (std::max(run, vertical) >= kMinMatch) {
      const bool use_run = run >= vertical;
      const std::size_t length = use_run ? run : vertical;
      const Bits distance = use_run ? kRunDistance : line_distance;
      if (length <= kMaxMatch) {  // most of them, in one piece
        reference(writer, length, distance);
      } else {
        repeat(writer, length, distance);
      }
      i += length;
    } else {
      literal_or_length(writer, line[i]);
      ++i;
    }
  }
}

// The zlib check value of `adler`'s data followed by `count` copies of a line
// of `length` bytes whose own check value is `line`: copies doubled up, so a
// run of equal lines costs a few combinations.
uLong combine_repeats(uLong adler, uLong line, std::size_t length, std::size_t count) {
  while (count > 0) {
    if (count & 1) adler = adler32_combine(adler, line, static_cast<z_off_t>(length));
    count >>= 1;
    if (count > 0) {
      line = adler32_combine(line, line, static_cast<z_off_t>(length));
      length *= 2;
    }
  }
  return adler;
}

}  // namespace

std::string deflate_scanlines(const std::uint8_t* rows, std::size_t row_bytes, std::size_t height,
                              const std::vector<bool>* repeats) {
  const std::size_t stride = row_bytes + 1;  // filter byte and row
  // A line is a back reference to the line above when deflate can reach it and
  // code its length.
  const bool references_above = stride <= kMaxDistance && stride >= kMinMatch;
  std::string out;
  out += '\x78';  // deflate, 32 KiB window
  out += '\x01';  // no dictionary, check bits
  BitWriter writer(out);
  writer.make_room(64 + height * 8 + 2 * row_bytes);  // enough for most images at once
  writer.bits(1, 1);                                  // last block
  writer.bits(1, 2);                                  // fixed Huffman codes

  // Lines refer to the line above at one distance, coded once.
  const Bits line_distance = references_above ? distance_bits(stride) : Bits{};

  // The current and previous scanlines, filter byte in front.
  std::string current(stride, '\0'), above(stride, '\0');
  // Whether row y equals the row above; each row is compared once at most.
  std::vector<bool> compared;
  if (repeats == nullptr) {
    compared.resize(height);
    for (std::size_t y = 1; y < height; ++y) {
      compared[y] =
          row_bytes == 0 || std::memcmp(rows + y * row_bytes, rows + (y - 1) * row_bytes, row_bytes) == 0;
    }
    repeats = &compared;
  }
  const auto repeated = [&](std::size_t y) { return y > 0 && (*repeats)[y]; };
  uLong adler = adler32(0, nullptr, 0);
  uLong line_adler = 0;
  std::size_t lines_pending = 0;  // lines equal to line_adler's, not yet in adler
  for (std::size_t y = 0; y < height;) {
    const std::uint8_t* row = rows + y * row_bytes;
    const bool same_as_above = repeated(y);
    const auto* line_above = reinterpret_cast<const std::uint8_t*>(above.data());
    if (same_as_above && references_above) {
      // A run of lines equal to the one above is one long copy from a line
      // back, in references of the longest length deflate has: a third fewer
      // bits than the references of each line on its own.
      std::size_t lines = 1;
      while (y + lines < height && repeated(y + lines)) ++lines;
      repeat(writer, lines * stride, line_distance);
      lines_pending += lines;
      y += lines;
    } else {
      if (same_as_above) {
        // Too short or too long to refer to: coded again from the copy kept of
        // the line above, since the caller need not have filled a repeated row.
        encode_line(writer, line_above, nullptr, stride, line_distance, line_above + stride - 1);
      } else {
        if (row_bytes > 0) std::memcpy(current.data() + 1, row, row_bytes);  // rows may be null when empty
        const auto* line = reinterpret_cast<const std::uint8_t*>(current.data());
        encode_line(writer, line, y > 0 && references_above ? line_above : nullptr, stride, line_distance,
                    y > 0 ? line_above + stride - 1 : nullptr);
        line_adler = libdeflate_adler32(1, line, stride);  // vectorised, unlike zlib's
        current.swap(above);
      }
      ++lines_pending;
      ++y;
    }
    if (y == height || !repeated(y)) {  // the check value of a run of equal lines, folded in at once
      adler = combine_repeats(adler, line_adler, stride, lines_pending);
      lines_pending = 0;
    }
  }
  writer.make_room(4);
  literal_or_length(writer, kEndOfBlock);
  writer.flush();
  encoders::put_u32_big_endian(out, static_cast<std::uint32_t>(adler));
  return out;
}

}  // namespace zebrant
