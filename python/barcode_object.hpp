// One barcode of the Python module: the library's symbol with the settings it
// was created with, rendered to any output type on demand. Renders of one
// barcode take turns (a symbol renders through one writer at a time); renders
// of different barcodes run at once. Nothing here holds Python's lock.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "output_types.hpp"
#include "symbol_settings.hpp"
#include "symbology/base.hpp"
#include "symbology/registry.hpp"

namespace zebrant::python {

// The modules as a matrix of bytes, 1 for a bar (dark) module and 0 for a
// space, row after row; a linear symbol has one row.
struct ModuleMatrix {
  std::vector<std::uint8_t> cells;
  std::size_t rows = 0, columns = 0;
};

class BarcodeObject {
 public:
  // Builds the symbol of `kind`, the class of registry name `symbology`:
  // throws what the symbology throws for a code it refuses.
  BarcodeObject(const BarcodeClass& kind, std::string symbology, std::string data, SymbolSettings settings);

  const std::string& symbology() const { return symbology_; }
  const std::string& data() const { return data_; }
  // The full code, check characters included.
  const std::string& full_code() const { return full_code_; }

  // The bytes of the file of `type`: a document or an encoded image. `dpi`
  // overrides the resolution given at creation.
  std::string file_bytes(const OutputType& type, std::optional<double> dpi = std::nullopt);

  // Reads a raster render back and throws ReadBackError (or NotReadableError,
  // DecoderUnavailableError) when it does not read as its data.
  void verify();

  // Made once, on first use.
  const ModuleMatrix& modules();

 private:
  // Makes the symbol's writer one for `type`, unless it is one already.
  void use_writer_for(const OutputType& type);

  std::mutex mutex_;
  std::string symbology_, data_;
  SymbolSettings settings_;
  std::unique_ptr<Barcode> symbol_;
  // The type the symbol's writer was made for: a render of the same type
  // reuses it (every render sets all the options it depends on).
  const OutputType* writer_type_;
  std::string full_code_;
  std::optional<ModuleMatrix> modules_;
};

}  // namespace zebrant::python
