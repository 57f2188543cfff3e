// The parser of the `zebrant` command line: the main command with its version
// option and the action group "Actions" holding `create`, `batch` and `list`.
#pragma once

#include <CLI/CLI.hpp>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "cli/batch_arguments.hpp"
#include "cli/create_arguments.hpp"
#include "cli/serve_action.hpp"

namespace zebrant::cli {

// An action ready to run, writing its results to the given stream.
using Action = std::function<void(std::ostream& out)>;

// What a parsed `create` or `batch` asks to be drawn: the output type as given
// and whether the barcodes are to be read back.
struct OutputRequest {
  std::string type;
  bool verify = false;
  std::string barcode;  // the registry name as given
};

class CommandLine {
 public:
  // `program` is the name under which the program was invoked. When `only`
  // names an action, the other actions are not built (their options cost a
  // short process more than its barcode): for a program that leaves help and
  // every parse error to one with the whole parser.
  explicit CommandLine(std::string program, std::string_view only = {});
  CommandLine(const CommandLine&) = delete;
  CommandLine& operator=(const CommandLine&) = delete;

  // Throws CLI::ParseError, which includes the requests for help and version.
  void parse(int argc, const char* const* argv);

  // The action named on the command line. Throws UsageError when there is none.
  Action action() const;

  // What the parsed `create` or `batch` asks for; nothing for another action or none.
  std::optional<OutputRequest> output_request() const;

  // The usage summary of the action being parsed, or of the main command.
  std::string usage() const;

  // The message that reports a parse error to the user.
  std::string error_message(const CLI::ParseError& error) const;

  const std::string& program() const { return program_; }
  const CLI::App& app() const { return app_; }

 private:
  // The `create` action and its options (`--verify` is added after `batch`,
  // where help lists it).
  void add_create();

  // The action being parsed, or the main command.
  const CLI::App& current_command() const;

  std::string program_;
  std::shared_ptr<CLI::Formatter> formatter_;
  CLI::App app_;
  CLI::App* create_ = nullptr;
  CLI::App* batch_ = nullptr;
  CLI::App* list_ = nullptr;
  CLI::App* serve_ = nullptr;
  CreateArguments create_arguments_;
  BatchArguments batch_arguments_;
  ServeArguments serve_arguments_;
};

// The help's closing text: what this build offers.
std::string epilog();

}  // namespace zebrant::cli
