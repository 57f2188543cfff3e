/*
 * Runs the library's batch over a list of codes and gathers what its events report. Settings and
 * file names are checked first, so a refusal comes before the batch starts. Afterwards both lists
 * are sorted back into the order of the codes.
 */
#include "batch_run.hpp"

#include <algorithm>
#include <optional>
#include <stdexcept>

#include "symbology/batch.hpp"
#include "symbology/batch_names.hpp"

namespace zebrant::python {

namespace {

// The source refers to `codes`, which must outlive it, and carries its own position, so each call
// here gives one that starts at the first code.
BatchSource source_of(const std::vector<std::string>& codes) {
  return [&codes, at = std::size_t{0}]() mutable -> std::optional<BatchCode> {
    if (at == codes.size()) return std::nullopt;
    ++at;
    return BatchCode{at, codes[at - 1]};
  };
}

}  // namespace

BatchOutcome run_batch(const std::vector<std::string>& codes, const std::string& pattern,
                       const std::string& symbology, const OutputType& type, const SymbolSettings& settings,
                       unsigned jobs) {
  if (settings.text) {
    throw std::invalid_argument("Option text does not apply to a batch: each barcode prints its own code.");
  }
  if (pattern.empty()) throw std::invalid_argument("The pattern of the file names is empty.");
  const BatchNamePattern name(pattern, codes.size());
  // Takes a function that makes sources, since reading a source uses it up; generate_batch below
  // gets a fresh one.
  if (const auto shared = first_shared_name(name, [&] { return source_of(codes); })) {
    throw std::invalid_argument("Pattern '" + pattern + "' gives lines " + std::to_string(shared->first) +
                                " and " + std::to_string(shared->second) +
                                " the same name; add {line} to tell them apart.");
  }
  BatchSettings batch;
  batch.barcode = symbology;
  batch.make_writer = [&type] { return make_writer(type); };
  batch.writer_options = writer_options_for(type, settings.writer, settings.dpi);
  batch.constructor_options = settings.constructor;
  batch.jobs = jobs;
  batch.verify = settings.verify;

  std::vector<std::pair<std::size_t, std::string>> files;
  std::vector<BatchFailure> failed;
  BatchEvents events;  // called one at a time
  // Appending without a lock, here and in `failed`, relies on the events never overlapping.
  events.saved = [&](const BatchCode& code, const std::string& file) { files.emplace_back(code.line, file); };
  events.failed = [&](const BatchCode& code, const std::string& message) {
    failed.push_back({code.line, code.code, message});
  };
  generate_batch(source_of(codes), name, batch, events);

  // Codes may finish in any order. The pairs compare by line first, which puts the file names in
  // the order of the codes.
  std::ranges::sort(files);
  std::ranges::sort(failed, {}, &BatchFailure::line);
  BatchOutcome outcome;
  outcome.files.reserve(files.size());
  for (auto& [line, file] : files) outcome.files.push_back(std::move(file));
  outcome.failed = std::move(failed);
  return outcome;
}

}  // namespace zebrant::python
