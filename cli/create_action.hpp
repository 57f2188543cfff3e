// The action `create`: one barcode file from a code.
#pragma once

#include <ostream>

#include "cli/create_arguments.hpp"

namespace zebrant::cli {

// Checks the type and then the barcode name (UsageError), writes the file
// through the SVG or the raster writer and prints "New barcode saved as <file>.".
// Errors of the library and of the output file reach the caller unchanged.
void create_barcode(const CreateArguments& args, std::ostream& out);

}  // namespace zebrant::cli
