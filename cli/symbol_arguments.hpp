// The options that dress a symbol: guard bars, an add-on and bearer bars, the
// error correction and version of QR Code and the size of Data Matrix
// (constructor options), and the quiet-zone marks (a writer option). Any
// action that makes symbols adds them to its parser with add_symbol_options.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "writer/options.hpp"

namespace CLI {
class App;
}  // namespace CLI

namespace zebrant::cli {

struct SymbolArguments {
  bool guard_bars = false;
  std::optional<std::string> addon;
  std::optional<std::string> bearer_bars;
  bool quiet_zone_marks = false;
  std::optional<std::string> error_correction;  // QR Code: L, M, Q or H
  std::optional<int> qr_version;
  std::optional<std::string> matrix_size;  // Data Matrix: rows x columns
};

void add_symbol_options(CLI::App& action, SymbolArguments& args);

// The constructor options for the registry name `barcode` (lower case). An
// option the symbology does not take is a UsageError naming both.
ConstructorOptions constructor_options(const SymbolArguments& args, std::string_view barcode);

// Lays the writer options of `args` over `options`; a UsageError when the
// symbology shows no quiet-zone marks and they are asked for.
void add_writer_options(const SymbolArguments& args, std::string_view barcode, WriterOptions& options);

}  // namespace zebrant::cli
