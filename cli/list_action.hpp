// The action `list`: the registry's barcode names and the output types.
#pragma once

#include <ostream>

namespace zebrant::cli {

void list_types(std::ostream& out);

}  // namespace zebrant::cli
