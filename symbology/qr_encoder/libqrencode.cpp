// The QR Code encoder part: libqrencode picks the encodation modes, the mask
// and the error-correction codewords; this file only asks and takes the
// modules. It comes as a shared library only, so the statically linked
// command line has the part of qr_encoder/none.cpp instead.
#include <qrencode.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <memory>
#include <new>
#include <stdexcept>

#include "symbology/errors.hpp"
#include "symbology/matrix_encoding.hpp"

namespace zebrant {

bool qr_encoder_available() { return true; }

namespace {

constexpr unsigned kUtf8Eci = 26;

struct LevelRow {
  char letter;
  QRecLevel level;
  int bytes;   // what version 40 holds at this level: bytes in 8-bit mode,
  int digits;  // digits in numeric mode
};

constexpr std::array<LevelRow, 4> kLevels = {{
    {'L', QR_ECLEVEL_L, 2953, 7089},
    {'M', QR_ECLEVEL_M, 2331, 5596},
    {'Q', QR_ECLEVEL_Q, 1663, 3993},
    {'H', QR_ECLEVEL_H, 1273, 3057},
}};

const LevelRow& row_of(QrErrorCorrection level) { return kLevels[static_cast<std::size_t>(level)]; }

struct QrcodeFree {
  void operator()(QRcode* code) const { QRcode_free(code); }
};
struct QrinputFree {
  void operator()(QRinput* input) const { QRinput_free(input); }
};
using Symbol = std::unique_ptr<QRcode, QrcodeFree>;

bool ascii_without_nul(std::string_view data) {
  return std::all_of(data.begin(), data.end(), [](char c) { return c != 0 && (c & 0x80) == 0; });
}

// Plain ASCII goes through the library's own mode choice (digits packed three
// to ten bits); anything else as bytes, behind the ECI of UTF-8 when it is
// not ASCII.
QRcode* encode_with_library(std::string_view data, int version, QRecLevel level) {
  if (ascii_without_nul(data)) {
    const std::string text(data);
    return QRcode_encodeString(text.c_str(), version, level, QR_MODE_8, 1);
  }
  std::unique_ptr<QRinput, QrinputFree> input(QRinput_new2(version, level));
  if (!input) return nullptr;
  const bool ascii = std::all_of(data.begin(), data.end(), [](char c) { return (c & 0x80) == 0; });
  if (!ascii && QRinput_appendECIheader(input.get(), kUtf8Eci) != 0) return nullptr;
  const auto* bytes = reinterpret_cast<const unsigned char*>(data.data());
  if (QRinput_append(input.get(), QR_MODE_8, static_cast<int>(data.size()), bytes) != 0) return nullptr;
  return QRcode_encodeInput(input.get());
}

}  // namespace

ModulePattern encode_qr(std::string_view data, const QrEncoding& encoding) {
  const LevelRow& level = row_of(encoding.error_correction);
  errno = 0;
  const Symbol symbol(encode_with_library(data, encoding.min_version, level.level));
  if (!symbol) {
    if (errno == ENOMEM) throw std::bad_alloc();
    if (errno == ERANGE || static_cast<int>(data.size()) > level.bytes) {
      throw BarcodeError("The data does not fit a QR Code: at error correction " +
                         std::string(1, level.letter) + " it holds at most " + std::to_string(level.bytes) +
                         " bytes (" + std::to_string(level.digits) + " digits); the data has " +
                         std::to_string(data.size()) + " bytes.");
    }
    throw std::runtime_error("The QR Code encoder refused the data (error " + std::to_string(errno) + ").");
  }
  // Bit 0 of each byte is the module's colour; the others say what the module is.
  const int side = symbol->width;
  ModulePattern rows(static_cast<std::size_t>(side), std::string(static_cast<std::size_t>(side), '0'));
  const unsigned char* module = symbol->data;
  for (std::string& row : rows) {
    for (char& cell : row) cell = (*module++ & 1) ? '1' : '0';
  }
  return rows;
}

}  // namespace zebrant
