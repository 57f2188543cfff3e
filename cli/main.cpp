// The `zebrant` command line. Every failure ends here as an exit status with a
// readable message: 2 for a usage error, 1 for an error of the library or of
// the output file; nothing escapes as a crash.
#include <malloc.h>

#include <csignal>
#include <exception>
#include <filesystem>
#include <iostream>
#include <string>
#include <string_view>

#include "cli/command_line.hpp"
#include "cli/hand_over.hpp"
#include "cli/usage_error.hpp"
#include "core/error_message.hpp"
#include "symbology/version.hpp"

namespace {

constexpr int kSuccess = 0;
constexpr int kFailure = 1;
constexpr int kUsageFailure = 2;

std::string invocation_name(int argc, char** argv) {
  if (argc < 1 || argv[0] == nullptr || *argv[0] == '\0') return "zebrant";
  const std::string name = std::filesystem::path(argv[0]).filename().string();
  return name.empty() ? "zebrant" : name;
}

int report_usage_error(const zebrant::cli::CommandLine& command_line, const std::string& message) {
  std::cerr << command_line.usage() << command_line.program() << ": error: " << message << std::endl;
  return kUsageFailure;
}

// The error's own message, alone, as the library or the file system gave it.
int report_failure(const std::string& message) {
  std::cerr << message << std::endl;
  return kFailure;
}

// Output that could not be written (a closed pipe, a full disk) is a failure too.
int finish(int status) {
  std::cout.flush();
  if (!std::cout) return report_failure("Cannot write to standard output.");
  return status;
}

// The statically linked program passes what it lacks to the complete one;
// this returns only when that cannot be done.
int hand_over(const std::string& program, char** argv) {
  const std::string reason = zebrant::cli::run_complete_program(argv);
  return report_failure(program +
                        ": this needs the complete zebrant program (PDF and EPS output, --verify, help and "
                        "lists), but " +
                        reason + ".");
}

int run(const std::string& program, int argc, char** argv) {
  // The version alone is answered before the parser is built, which would
  // report it by throwing.
  if (argc == 2 && (std::string_view(argv[1]) == "-v" || std::string_view(argv[1]) == "--version")) {
    std::cout << program << " " << zebrant::version << "\n";
    return finish(kSuccess);
  }
  // A program that hands over builds only the action it was asked for: help
  // and parse errors, where the others would show, go to the complete program.
  const bool hands_over = zebrant::cli::hands_over();
  const std::string_view only = hands_over && argc > 1 ? std::string_view(argv[1]) : std::string_view();
  zebrant::cli::CommandLine command_line(program, only);
  try {
    command_line.parse(argc, argv);
  } catch (const CLI::Success& request) {  // help or version
    if (hands_over) return hand_over(program, argv);
    return finish(command_line.app().exit(request));
  } catch (const CLI::ParseError& error) {
    // Nothing was read or written yet: the complete program says it in full
    // (its lists of types and options are complete).
    if (hands_over) return hand_over(program, argv);
    return report_usage_error(command_line, command_line.error_message(error));
  }
  if (hands_over && zebrant::cli::needs_complete_program(command_line)) return hand_over(program, argv);
  try {
    command_line.action()(std::cout);
  } catch (const zebrant::cli::UsageError& error) {
    return report_usage_error(command_line, error.what());
  }
  return finish(kSuccess);
}

}  // namespace

int main(int argc, char** argv) {
  // A reader that goes away early must not kill us silently; the write fails instead.
  std::signal(SIGPIPE, SIG_IGN);
  // A batch makes image after image of one size: freed blocks stay with the C
  // library for the next ones. Left to itself, glibc maps and unmaps every
  // barcode's image (a huge page), and the system clears it afresh each time:
  // 2,000 PNG files took twice the time.
  mallopt(M_MMAP_THRESHOLD, 32 << 20);  // the most glibc takes
  mallopt(M_TRIM_THRESHOLD, 128 << 20);
  const std::string program = invocation_name(argc, argv);
  try {
    return run(program, argc, argv);
  } catch (const std::exception& error) {
    return report_failure(zebrant::message_of(error));
  } catch (...) {
    return report_failure("Unexpected error.");
  }
}
