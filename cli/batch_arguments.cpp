/*
 * Declares the command line of `batch` with CLI11, binding each option to a field of the caller's
 * struct. Parsing writes through those references later, so the struct must outlive the parse, and
 * a field whose option is left out keeps its default.
 */
#include "cli/batch_arguments.hpp"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <thread>

#include "symbology/registry.hpp"

namespace zebrant::cli {

void add_batch_arguments(CLI::App* command, BatchArguments& args) {
  // CLI11 fills positionals in the order they are added, so input must stay ahead of pattern.
  command
      ->add_option("input", args.input,
                   "File with one code a line (UTF-8; blank lines are skipped), or - for standard input.")
      ->required();
  command
      ->add_option("pattern", args.pattern,
                   "Output names without extension: {line} is the line number, zero-padded to the width of "
                   "the last one, and {code} the code with every character outside A-Z a-z 0-9 - _ . "
                   "replaced by _, e. g. labels/{line}-{code}.")
      ->required();
  command->add_flag("-c,--compress", args.compress, "Compress output, only recognized if type is svg.");
  // The help text takes the default from the field now, before parsing. An unknown name still
  // parses; run_batch checks it.
  command->add_option("-b,--barcode", args.barcode, "Barcode to use [default: " + args.barcode + "].")
      ->type_name("BARCODE");
  command->add_option("-t,--type", args.type, "Type of output [default: " + args.type + "].")
      ->type_name("TYPE");
  // hardware_concurrency() may return 0 when the count is unknown; the help then says 1. This
  // number is only shown, while args.jobs stays 0.
  const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  // The range applies only to a value given, so an explicit 0 is refused although 0 is the field's
  // default.
  command
      ->add_option("--jobs", args.jobs,
                   "Barcodes made at once [default: the number of cores, " + std::to_string(cores) + "].")
      ->type_name("N")
      ->check(CLI::Range(1u, 1024u));
  add_writer_arguments(command, args.writer);
  add_symbol_options(*command, args.symbol);
  command->add_flag("--verify", args.verify,
                    "Read every barcode back with a decoder before writing it; a line that does not read "
                    "back as its code is a failed line and leaves no file.");
}

}  // namespace zebrant::cli
