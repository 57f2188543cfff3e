#include "cli/output_path.hpp"

#include <filesystem>

#include "cli/usage_error.hpp"

namespace zebrant::cli {

std::string absolute_output_path(const std::string& output) {
  return absolute_output_path(output, std::filesystem::current_path().string());
}

std::string absolute_output_path(const std::string& output, const std::string& folder) {
  // Without this check "out/" or "." would become a hidden ".svg" in a folder,
  // or a file named after the current folder beside it.
  const auto refuse = [&] {
    return UsageError("Output '" + output + "' names no file, give one, e. g. mybarcode.");
  };
  if (output.empty()) throw refuse();
  const std::filesystem::path path = (std::filesystem::path(folder) / output).lexically_normal();
  if (!path.has_filename()) throw refuse();
  return path.string();
}

}  // namespace zebrant::cli
