/*
 * Decides whether the running program must pass its work to the complete one, and does so by
 * replacing the process. hands_over asks what this program lacks as a whole,
 * needs_complete_program what one parsed command needs, and run_complete_program finds and starts
 * the other program.
 */
#include "cli/hand_over.hpp"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>
#include <vector>

#include "cli/output_choice.hpp"
#include "cli/vector_output.hpp"
#include "core/text_case.hpp"
#include "symbology/matrix_encoding.hpp"
#include "writer/image_decoder.hpp"
#include "zebrant/build_config.hpp"

namespace zebrant::cli {

bool hands_over() {
  return (build_config::has_vector && !vector_output_available()) ||
         (build_config::has_decoder && !decoder_available()) || !qr_encoder_available();
}

bool needs_complete_program(const CommandLine& parsed) {
  const std::optional<OutputRequest> output = parsed.output_request();
  // No request means list, serve or no action at all; each of these goes to the complete program.
  if (!output) return true;
  return (output->verify && !decoder_available()) ||
         (names_vector_output(output->type) && !vector_output_available()) ||
         (ascii_lower(output->barcode) == "qr" && !qr_encoder_available());
}

std::string run_complete_program(char** argv) {
  namespace fs = std::filesystem;
  std::error_code error;
  // The link gives the program's real path, whatever argv[0] or the current folder says.
  const fs::path self = fs::read_symlink("/proc/self/exe", error);
  if (error) return "cannot find this program's own folder (" + error.message() + ")";
  // Beside this program in the build tree; once installed, among the helper
  // programs (ZEBRANT_COMPLETE_FROM_BINDIR, set by the build, is relative to
  // this program's folder).
  const std::vector<fs::path> candidates = {
      self.parent_path() / "zebrant-complete",
      (self.parent_path() / ZEBRANT_COMPLETE_FROM_BINDIR).lexically_normal(),
  };
  std::string looked;
  for (const fs::path& candidate : candidates) {
    // The first executable candidate is the only one tried: execv returns just on failure, and its
    // reason is reported without going on to the next.
    if (::access(candidate.c_str(), X_OK) == 0) {
      ::execv(candidate.c_str(), argv);
      return "cannot start '" + candidate.string() + "': " + std::strerror(errno);
    }
    looked += (looked.empty() ? "'" : ", '") + candidate.string() + "'";
  }
  return "it is not installed (looked for " + looked + ")";
}

}  // namespace zebrant::cli
