// Where `create` writes: the output name made absolute and normalised.
#pragma once

#include <string>

namespace zebrant::cli {

// Makes `output` absolute against the current folder and resolves repeated
// separators, "." and ".." parts. No extension is added. Throws UsageError when
// nothing is left to name a file (an empty name, or one ending in a folder).
std::string absolute_output_path(const std::string& output);
// The same against `folder` (absolute), for names made many at a time: asking
// the system for the current folder each time costs a call per file.
std::string absolute_output_path(const std::string& output, const std::string& folder);

}  // namespace zebrant::cli
