// The statically linked `zebrant` starts in a fraction of the time of one
// linked against shared libraries, but cannot hold what comes as shared
// libraries only (cairo for PDF and EPS, the decoder for --verify, the QR
// Code encoder). Once it has
// read the command line, it passes what needs them, and help, lists and parse
// errors, which describe them, to the complete program installed among the
// helper programs, with the same arguments.
#pragma once

#include <string>

#include "cli/command_line.hpp"

namespace zebrant::cli {

// Whether this program lacks a part that the library was built with: then it
// leaves help, lists, parse errors and whatever needs that part to the
// complete program.
bool hands_over();

// Whether `parsed` asks for what this program lacks (PDF or EPS output,
// --verify, QR Code) or for a list, which describes the complete program.
bool needs_complete_program(const CommandLine& parsed);

// Replaces this process with the complete program, given the same arguments.
// Returns only when that cannot be done, with the reason.
std::string run_complete_program(char** argv);

}  // namespace zebrant::cli
