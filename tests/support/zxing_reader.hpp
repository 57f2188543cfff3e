// The second independent decoder: ZXingReader (zxing-cpp) as a subprocess.
#pragma once

#include <string>
#include <vector>

#include "support/tools.hpp"

namespace zebrant::testing {

// Every symbol ZXingReader finds in `image_path`, as zxing names its
// symbology ("EAN-13", "UPC-A", "ITF", ...) and its text; an EAN/UPC add-on
// follows the main digits after a blank. `extra` holds further options.
std::vector<DecodedSymbol> zxing_symbols(const std::string& image_path,
                                         const std::vector<std::string>& extra = {});

}  // namespace zebrant::testing
