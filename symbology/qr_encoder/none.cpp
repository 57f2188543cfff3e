// The QR Code encoder part of a program without libqrencode (the statically
// linked command line, which hands QR Code over to the complete program).
#include <stdexcept>

#include "symbology/matrix_encoding.hpp"

namespace zebrant {

bool qr_encoder_available() { return false; }

ModulePattern encode_qr(std::string_view, const QrEncoding&) {
  throw std::logic_error("This program has no QR Code encoder.");
}

}  // namespace zebrant
