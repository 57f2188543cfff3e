// PDF and EPS output of this program. The command line's sources are shared
// by the zebrant programs, and each program links one of cli/vector_output/:
// cairo_writers.cpp, the library's PDF and EPS writers, or no_writers.cpp, for
// a library without them and for the statically linked program, which hands
// them over to the complete program (cli/hand_over.hpp).
#pragma once

#include <memory>
#include <string_view>

#include "writer/base_writer.hpp"

namespace zebrant::cli {

// Whether this program writes PDF and EPS itself.
bool vector_output_available();

// A new writer of `type` ("PDF" or "EPS"). Throws std::logic_error in a program
// without vector output, which never gets that far.
std::shared_ptr<BaseWriter> vector_writer(std::string_view type);

}  // namespace zebrant::cli
