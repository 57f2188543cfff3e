// The statically linked `zebrant` starts in a fraction of the time of one
// linked against shared libraries, but cannot hold what comes as shared
// libraries only (cairo for PDF and EPS, the decoder for --verify). It passes
// such requests, and help and lists that describe them, to the complete
// program installed beside it, with the same arguments.
#pragma once

#include <string>

namespace zebrant::cli {

// Whether the command line asks for something only the complete program has:
// anything but `create` and `batch`, PDF or EPS output, --verify, or help.
// Erring towards yes costs only the time to start the other program.
bool needs_complete_program(int argc, const char* const* argv);

// Replaces this process with the complete program, given the same arguments.
// Returns only when that cannot be done, with the reason.
std::string run_complete_program(char** argv);

}  // namespace zebrant::cli
