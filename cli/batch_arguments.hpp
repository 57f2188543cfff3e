// The arguments of the action `batch`, apart from the parser that fills them.
#pragma once

#include <string>

#include "cli/symbol_arguments.hpp"
#include "cli/writer_arguments.hpp"

namespace zebrant::cli {

struct BatchArguments {
  std::string input;    // a file, or "-" for standard input
  std::string pattern;  // output names without extension, with {line} and {code}
  bool compress = false;
  std::string barcode = "code39";
  std::string type = "svg";  // also when -t is not offered
  unsigned jobs = 0;         // 0: one per core
  WriterArguments writer;
  SymbolArguments symbol;
  bool verify = false;  // read every barcode back before writing it
};

}  // namespace zebrant::cli

namespace CLI {
class App;
}  // namespace CLI

namespace zebrant::cli {

// Adds the arguments of `batch` to `command`, filling `arguments` when it is parsed.
void add_batch_arguments(CLI::App* command, BatchArguments& arguments);

}  // namespace zebrant::cli
