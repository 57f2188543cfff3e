/*
 * Builds the parser for the main command and its actions, and turns a parsed command line into
 * something to run. The constructor registers options that write straight into the argument
 * structs held by the object; parse fills them, and after it action, output_request, usage and
 * error_message ask the parser which action was met. The action pointers stay null for actions
 * that were not built, so these queries test the pointer before asking.
 */
#include "cli/command_line.hpp"

#include <algorithm>
#include <string_view>
#include <vector>

#include "cli/batch_action.hpp"
#include "cli/create_action.hpp"
#include "cli/list_action.hpp"
#include "cli/output_types.hpp"
#include "cli/symbol_arguments.hpp"
#include "cli/usage_error.hpp"
#include "cli/writer_arguments.hpp"
#include "symbology/registry.hpp"
#include "zebrant/build_config.hpp"

namespace zebrant::cli {

std::string epilog() {
  std::string image_sentence =
      raster_output_available()
          ? std::string("Image output enabled, use --type option to give image format (png, jpeg, ...).")
          : "Image output disabled (" + std::string(IMAGING_FACILITY) +
                " not found), --type offers svg and zpl.";
  return image_sentence + " " + std::string(GUI_TOOLKIT) + " not found, gui action disabled.";
}

// The members are initialised in the order the class declares them: app_ is given program_, so
// program_ has to stay declared before it.
CommandLine::CommandLine(std::string program, std::string_view only)
    : program_(std::move(program)),
      formatter_(std::make_shared<CLI::Formatter>()),
      app_("Create standard barcodes via cli.", program_) {
  // Usage lines read "[ACTION]" rather than "[SUBCOMMAND]". Set before the
  // actions are added, since they copy the main command's formatter.
  formatter_->label("SUBCOMMAND", "ACTION");
  app_.formatter(formatter_);
  app_.footer(epilog());
  app_.set_version_flag("-v,--version", program_ + " " + version);
  // Zero is allowed as the least: a bare command parses, and action() then reports the missing
  // action.
  app_.require_subcommand(0, 1);

  // With `only` set to "batch" just that action is built; a value that names none, such as
  // "--help", builds no action at all.
  const auto wanted = [only](std::string_view action) { return only.empty() || only == action; };
  if (wanted("create")) add_create();
  if (wanted("batch")) {
    batch_ = app_.add_subcommand("batch", "Create a barcode file for every line of an input, on every core.");
    batch_->group("Actions");
    add_batch_arguments(batch_, batch_arguments_);
  }
  if (create_ != nullptr) {
    create_->add_flag("--verify", create_arguments_.verify,
                      "Read the barcode back with a decoder before writing it; write nothing and fail "
                      "unless it reads back as its data.");
  }
  if (wanted("list")) {
    list_ = app_.add_subcommand("list", "List available image and code types.");
    list_->group("Actions");
  }
  if (wanted("serve")) {
    serve_ = app_.add_subcommand("serve", "Serve barcodes over HTTP: GET /barcode/{barcode}.{type}?data=...");
    serve_->group("Actions");
    serve_
        ->add_option("--listen", serve_arguments_.listen,
                     "Address and port to listen on [default: 127.0.0.1:8081].")
        ->type_name("ADDRESS:PORT");
    serve_
        ->add_option("--config", serve_arguments_.config, "Settings file of the server's limits and options.")
        ->type_name("FILE");
  }
}

void CommandLine::add_create() {
  create_ = app_.add_subcommand("create", "Create a barcode with the given options.");
  create_->group("Actions");
  // Defaults shown in the help are read from the fields while these still hold their initial
  // values, so "code39" and "svg" come from CreateArguments and are stated once.
  CreateArguments& args = create_arguments_;
  create_->add_option("code", args.code, "Code to render as barcode.")->required();
  create_->add_option("output", args.output, "Filename for output without extension, e. g. mybarcode.")
      ->required();
  create_->add_flag("-c,--compress", args.compress, "Compress output, only recognized if type is svg.");
  create_->add_option("-b,--barcode", args.barcode, "Barcode to use [default: " + args.barcode + "].")
      ->type_name("BARCODE");
  CLI::Option* text =
      create_->add_option("--text", args.text, "Text to show under the barcode.")->type_name("TEXT");
  create_->add_option("-t,--type", args.type, "Type of output [default: " + args.type + "].")
      ->type_name("TYPE");
  add_writer_arguments(create_, args.writer);
  // get_option throws for a name that is not registered, so add_writer_arguments has to run first.
  // The exclusion makes --text together with either flag a parse error.
  for (const char* flag : {"--no-text", "--show-data"}) text->excludes(create_->get_option(flag));
  add_symbol_options(*create_, args.symbol);
}

namespace {

// The parser drops the empty value of "--text=" and then misses it; given as
// "--text" "" the same value is taken. Arguments after "--" stay as they are.
std::vector<std::string> with_empty_values_split(int argc, const char* const* argv) {
  std::vector<std::string> args;
  bool options_ended = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--") options_ended = true;
    // The first "=" has to be the last character: "--text=" becomes "--text" and "", while
    // "--text=a=" has its first "=" at index 6 of 9 characters and stays whole. Asking for more
    // than three characters leaves "--=", which has no name, alone.
    if (!options_ended && arg.size() > 3 && arg.starts_with("--") && arg.find('=') == arg.size() - 1) {
      args.emplace_back(arg.substr(0, arg.size() - 1));
      args.emplace_back();
    } else {
      args.emplace_back(arg);
    }
  }
  return args;
}

}  // namespace

void CommandLine::parse(int argc, const char* const* argv) {
  std::vector<std::string> args = with_empty_values_split(argc, argv);
  // The parser takes the arguments last to first.
  std::reverse(args.begin(), args.end());
  app_.parse(args);
}

// The returned function reads the argument structs through `this` when it runs, so the command
// line object has to outlive it. For list nothing is captured.
Action CommandLine::action() const {
  if (create_ != nullptr && create_->parsed()) {
    return [this](std::ostream& out) { create_barcode(create_arguments_, out); };
  }
  if (batch_ != nullptr && batch_->parsed()) {
    return [this](std::ostream& out) { run_batch(batch_arguments_, out); };
  }
  if (list_ != nullptr && list_->parsed()) return [](std::ostream& out) { list_types(out); };
  if (serve_ != nullptr && serve_->parsed()) {
    return [this](std::ostream& out) { serve_barcodes(serve_arguments_, out); };
  }
  throw UsageError("You need to tell me what to do.");
}

std::optional<OutputRequest> CommandLine::output_request() const {
  if (create_ != nullptr && create_->parsed())
    return OutputRequest{create_arguments_.type, create_arguments_.verify, create_arguments_.barcode};
  if (batch_ != nullptr && batch_->parsed())
    return OutputRequest{batch_arguments_.type, batch_arguments_.verify, batch_arguments_.barcode};
  return std::nullopt;
}

// Falls back to the main command when no action was parsed; usage and error_message compare
// addresses with app_ to tell that case.
const CLI::App& CommandLine::current_command() const {
  for (const CLI::App* action : {create_, batch_, list_, serve_}) {
    if (action != nullptr && action->parsed()) return *action;
  }
  return app_;
}

std::string CommandLine::usage() const {
  const CLI::App& command = current_command();
  const std::string name = &command == &app_ ? program_ : program_ + " " + command.get_name();
  return formatter_->make_usage(&command, name);
}

std::string CommandLine::error_message(const CLI::ParseError& error) const {
  // Errors other than leftover arguments keep the parser's own wording.
  if (dynamic_cast<const CLI::ExtrasError*>(&error) == nullptr) return error.what();
  // The parser's own message lists these last to first.
  const std::vector<std::string> extras = app_.remaining(true);
  if (extras.empty()) return error.what();
  // A leftover word with no action parsed is taken for a mistyped action: "zebrant foo" gives
  // "Unknown action foo", while "zebrant --foo", or a leftover after create, gets the list of
  // unrecognised arguments.
  if (&current_command() == &app_ && !extras.front().starts_with("-")) {
    return "Unknown action " + extras.front() + ". Choose create, batch, list or serve.";
  }
  std::string message = "Unrecognised arguments:";
  for (const std::string& extra : extras) message += " " + extra;
  return message + ".";
}

}  // namespace zebrant::cli
