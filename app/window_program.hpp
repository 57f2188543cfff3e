// Where labrivo finds the window's program, "labrivo-window": beside itself in
// the build tree, in its libexec folder once installed.
#pragma once

#include <filesystem>
#include <optional>

namespace labrivo {

inline constexpr const char* kWindowProgramName = "labrivo-window";
// The installed tree's folder of it, relative to the folder of labrivo.
extern const char* const kWindowFolderFromProgramFolder;

// The window's program for the program at `program` (this one's own path
// when empty): the first of the candidate places that holds it, or nothing.
std::optional<std::filesystem::path> window_program(const std::filesystem::path& program = {});

}  // namespace labrivo
