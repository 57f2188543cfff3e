/*
 * Builds two candidate paths from the folder of the given program, or of the running one through
 * the /proc/self/exe link, and returns the first that is a regular file.
 */
#include "app/window_program.hpp"

#include <system_error>

namespace labrivo {

namespace fs = std::filesystem;

const char* const kWindowFolderFromProgramFolder = LABRIVO_LIBEXEC_FROM_BINDIR;

std::optional<fs::path> window_program(const fs::path& program) {
  std::error_code error;
  const fs::path self = program.empty() ? fs::read_symlink("/proc/self/exe", error) : program;
  if (error || self.empty()) return std::nullopt;
  const fs::path folder = self.parent_path();
  for (const fs::path& candidate :
       {folder / kWindowProgramName, folder / kWindowFolderFromProgramFolder / kWindowProgramName}) {
    // With an error code, a candidate that cannot be examined counts as absent instead of
    // throwing.
    if (fs::is_regular_file(candidate, error)) return candidate.lexically_normal();
  }
  return std::nullopt;
}

}  // namespace labrivo
