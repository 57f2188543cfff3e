// Where the raster writer finds its font at run time, without the user setting
// anything: beside an installed program, in the build tree, in the
// installation folder, or where the system keeps the font the build copied.
#pragma once

#include <filesystem>
#include <string_view>
#include <vector>

namespace zebrant {

inline constexpr std::string_view kFontFileName = "DejaVuSansMono.ttf";

// The folders searched for the font, in order, as absolute normalised paths.
std::vector<std::filesystem::path> font_folder_candidates();

// The first of `candidates` that holds a file named `file_name`; the last
// candidate when none does (so that an error names the intended place).
std::filesystem::path first_folder_holding(const std::vector<std::filesystem::path>& candidates,
                                           std::string_view file_name);

}  // namespace zebrant
