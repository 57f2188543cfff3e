// Many barcodes in one call: codes in, one file each out, made on every core.
// The codes are pulled one at a time and never held all at once, so memory
// stays flat however many there are.
#pragma once

#include <cstddef>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <ranges>
#include <string>

#include "writer/base_writer.hpp"
#include "writer/options.hpp"

namespace zebrant {

// One code of a batch and its line number (from 1), which names it in reports.
struct BatchCode {
  std::size_t line = 0;
  std::string code;
};

struct BatchSettings {
  std::string barcode = "code39";  // registry name, any letter case
  // Makes the writer of one worker: a writer serves one render at a time, so
  // every worker has its own. The SVG writer when not set.
  std::function<std::shared_ptr<BaseWriter>()> make_writer;
  WriterOptions writer_options;
  ConstructorOptions constructor_options;
  unsigned jobs = 0;  // worker threads; 0: one per core
  // Each file is written only when what was drawn reads back as its code
  // (see generate_verified); a code that does not is a failed code.
  bool verify = false;
};

// What happened to each code, reported one call at a time (never two at once),
// from whichever thread made it; codes finish in any order.
struct BatchEvents {
  std::function<void(const BatchCode&, const std::string& file)> saved;
  std::function<void(const BatchCode&, const std::string& message)> failed;
};

struct BatchResult {
  std::size_t saved = 0;
  std::size_t failed = 0;
};

// Gives the next code, or nothing at the end. Called from the calling thread only.
using BatchSource = std::function<std::optional<BatchCode>()>;
// The output name of a code, without extension (the writer adds it).
using BatchNamer = std::function<std::string(const BatchCode&)>;

// The work for one code: the symbol made with the settings' barcode and
// constructor options and saved through `writer` under `output`; returns the
// full file name. Throws what the symbol or the writer throws, and with
// `settings.verify` what generate_verified throws.
std::string make_batch_file(const BatchCode& code, const std::string& output, BaseWriter& writer,
                            const BatchSettings& settings);

// Makes a file for every code the source gives. A code that fails (refused by
// the symbology, a file that cannot be written, a name that cannot be made) is
// reported to `events.failed` and the others are still made. An error of the
// source itself stops the batch: the codes already handed out are finished,
// then it is thrown. Throws BarcodeNotFoundError for an unknown barcode before
// any file is made.
BatchResult generate_batch(const BatchSource& next, const BatchNamer& name, const BatchSettings& settings,
                           const BatchEvents& events = {});

// The same for a range of codes (anything that converts to std::string),
// numbered from 1 in their order.
template <std::ranges::input_range Codes>
requires std::convertible_to<std::ranges::range_reference_t<Codes>, std::string> BatchResult generate_batch(
    Codes&& codes, const BatchNamer& name, const BatchSettings& settings, const BatchEvents& events = {}) {
  auto at = std::ranges::begin(codes);
  const auto end = std::ranges::end(codes);
  std::size_t line = 0;
  const BatchSource next = [&]() -> std::optional<BatchCode> {
    if (at == end) return std::nullopt;
    BatchCode code{++line, std::string(*at)};
    ++at;
    return code;
  };
  return generate_batch(next, name, settings, events);
}

}  // namespace zebrant
