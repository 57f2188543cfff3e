// Keyword arguments of create() and batch() sorted into what the library takes:
// the symbol's constructor options, the writer options, the printed text, the
// resolution and whether to read the barcode back. The names are the command
// line's, with underscores.
#pragma once

#include <pybind11/pybind11.h>

#include <optional>
#include <string>

#include "symbology/registry.hpp"
#include "writer/options.hpp"

namespace zebrant::python {

struct SymbolSettings {
  ConstructorOptions constructor;
  WriterOptions writer;
  std::optional<std::string> text;  // printed instead of the full code
  std::optional<double> dpi;        // for image and ZPL output
  bool verify = false;
};

// Sorts `options` for barcodes of `symbology`. An option the function does not
// know raises TypeError (`function` names the function, as Python does); a
// value of the wrong kind raises TypeError; an option that does not apply to
// the symbology, or a value out of range, throws std::invalid_argument.
SymbolSettings symbol_settings(const BarcodeClass& symbology, std::string_view registry_name,
                               const pybind11::kwargs& options, std::string_view function);

}  // namespace zebrant::python
