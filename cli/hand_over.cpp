#include "cli/hand_over.hpp"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string_view>
#include <vector>

#include "core/text_case.hpp"

// Set by the build for the statically linked program; a build without the
// split has no complete program to pass anything to.
#ifndef ZEBRANT_COMPLETE_FROM_BINDIR
#define ZEBRANT_COMPLETE_FROM_BINDIR "zebrant-complete"
#endif

namespace zebrant::cli {

namespace {

bool is_complete_only_type(std::string_view type) {
  const std::string name = ascii_lower(type);
  return name == "pdf" || name == "eps";
}

}  // namespace

bool needs_complete_program(int argc, const char* const* argv) {
  if (argc < 2) return true;
  const std::string_view action = argv[1];
  if (action != "create" && action != "batch") return true;
  for (int i = 2; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (argument == "--verify" || argument == "-h" || argument == "--help") return true;
    if ((argument == "-t" || argument == "--type") && i + 1 < argc && is_complete_only_type(argv[i + 1]))
      return true;
    if (argument.starts_with("--type=") && is_complete_only_type(argument.substr(7))) return true;
    if (argument.starts_with("-t") && !argument.starts_with("--")) {
      std::string_view value = argument.substr(2);
      if (value.starts_with("=")) value.remove_prefix(1);
      if (is_complete_only_type(value)) return true;
    }
  }
  return false;
}

std::string run_complete_program(char** argv) {
  namespace fs = std::filesystem;
  std::error_code error;
  const fs::path self = fs::read_symlink("/proc/self/exe", error);
  if (error) return "cannot find this program's own folder (" + error.message() + ")";
  // Beside this program in the build tree; in the folder for programs that
  // others run once installed.
  const std::vector<fs::path> candidates = {
      self.parent_path() / "zebrant-complete",
      (self.parent_path() / ZEBRANT_COMPLETE_FROM_BINDIR).lexically_normal(),
  };
  std::string looked;
  for (const fs::path& candidate : candidates) {
    if (::access(candidate.c_str(), X_OK) == 0) {
      ::execv(candidate.c_str(), argv);
      return "cannot start '" + candidate.string() + "': " + std::strerror(errno);
    }
    looked += (looked.empty() ? "'" : ", '") + candidate.string() + "'";
  }
  return "it is not installed (looked for " + looked + ")";
}

}  // namespace zebrant::cli
