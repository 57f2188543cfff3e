// The arguments of the action `create`, apart from the parser that fills them,
// so that the action itself compiles without the parser's headers.
#pragma once

#include <optional>
#include <string>

#include "cli/symbol_arguments.hpp"
#include "cli/writer_arguments.hpp"

namespace zebrant::cli {

// The arguments of `create`, holding their defaults until parsing overwrites them.
struct CreateArguments {
  std::string code;
  std::string output;
  bool compress = false;
  std::string barcode = "code39";
  std::optional<std::string> text;
  std::string type = "svg";  // also when -t is not offered
  WriterArguments writer;
  SymbolArguments symbol;
  bool verify = false;  // read the barcode back before writing it
};

}  // namespace zebrant::cli
