// The library's front door: finds a symbology by its registry name, hands out
// its class or a ready symbol, and makes a barcode file, a stream write or a
// rendered output in one call.
#pragma once

#include <memory>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "symbology/base.hpp"
#include "symbology/codex.hpp"
#include "symbology/ean.hpp"
#include "symbology/errors.hpp"
#include "symbology/isxn.hpp"
#include "symbology/itf.hpp"
#include "symbology/matrix.hpp"
#include "symbology/upc.hpp"
#include "symbology/version.hpp"
#include "writer/base_writer.hpp"
#include "writer/imaging_status.hpp"
#include "writer/options.hpp"

namespace zebrant {

// A symbol class as a value: its names and a way to construct it with named
// constructor options.
struct BarcodeClass {
  using Factory = std::unique_ptr<Barcode> (*)(const std::string& code, std::shared_ptr<BaseWriter> writer,
                                               const ConstructorOptions& options);

  std::string_view class_name;  // the exported class name, e.g. "Code39"
  std::string_view name;        // the symbology's display name, e.g. "Code 39"
  int digits;
  Factory factory;
  // The named constructor options the class takes.
  std::span<const std::string_view> options = {};
  // Whether its symbols show marks in their quiet zones (writer option `quiet_zone_marks`).
  bool quiet_zone_marks = false;

  bool takes(std::string_view option) const {
    for (std::string_view name_taken : options) {
      if (name_taken == option) return true;
    }
    return false;
  }

  // Constructs a symbol. An option the class does not take is refused with
  // std::invalid_argument (outside the BarcodeError family).
  std::unique_ptr<Barcode> operator()(const std::string& code, std::shared_ptr<BaseWriter> writer = nullptr,
                                      const ConstructorOptions& options = {}) const {
    return factory(code, std::move(writer), options);
  }
  friend bool operator==(const BarcodeClass& a, const BarcodeClass& b) {
    return a.class_name == b.class_name;
  }
};

namespace detail {
std::vector<std::string> sorted_registry_names();
}  // namespace detail

// Every registry name, sorted in ascending character order.
inline const std::vector<std::string> PROVIDED_BARCODES = detail::sorted_registry_names();

// The class for `name` (any letter case). Throws BarcodeNotFoundError.
const BarcodeClass& get_class(std::string_view name);
// With a name only: the class itself.
const BarcodeClass& get(std::string_view name);
// With a code: a new symbol of the class, constructed with `writer` and the
// named constructor options. An empty code is a code: the class decides.
std::unique_ptr<Barcode> get(std::string_view name, const std::string& code,
                             std::shared_ptr<BaseWriter> writer = nullptr,
                             const ConstructorOptions& options = {});

// Second names of get_class and get.
inline const BarcodeClass& get_barcode_class(std::string_view name) { return get_class(name); }
inline const BarcodeClass& get_barcode(std::string_view name) { return get(name); }
inline std::unique_ptr<Barcode> get_barcode(std::string_view name, const std::string& code,
                                            std::shared_ptr<BaseWriter> writer = nullptr,
                                            const ConstructorOptions& options = {}) {
  return get(name, code, std::move(writer), options);
}

// Tag that asks `generate` for the rendered output instead of a file or a stream.
struct RenderOnly {};
inline constexpr RenderOnly render_only{};

// Builds the symbol (no constructor options: writer options never reach the
// constructor), saves it under `output` plus the writer's extension and returns
// the full file name.
std::string generate(std::string_view name, const std::string& code, std::shared_ptr<BaseWriter> writer,
                     const std::string& output,
                     const std::optional<WriterOptions>& writer_options = std::nullopt,
                     const std::optional<std::string>& text = std::nullopt);
// Builds the symbol and writes its output to the stream.
void generate(std::string_view name, const std::string& code, std::shared_ptr<BaseWriter> writer,
              std::ostream& output, const std::optional<WriterOptions>& writer_options = std::nullopt,
              const std::optional<std::string>& text = std::nullopt);
// Builds the symbol and returns its rendered output; nothing is written.
RenderOutput generate(std::string_view name, const std::string& code, std::shared_ptr<BaseWriter> writer,
                      RenderOnly, const std::optional<WriterOptions>& writer_options = std::nullopt,
                      const std::optional<std::string>& text = std::nullopt);

}  // namespace zebrant
