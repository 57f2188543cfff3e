#include "cli/batch_action.hpp"

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <iostream>
#include <string>

#include "cli/code_lines.hpp"
#include "cli/output_choice.hpp"
#include "cli/output_path.hpp"
#include "cli/symbol_arguments.hpp"
#include "cli/usage_error.hpp"
#include "cli/verify_checks.hpp"
#include "cli/writer_arguments.hpp"
#include "symbology/batch_names.hpp"
#include "symbology/registry.hpp"

namespace zebrant::cli {

namespace {

std::string count_of(std::size_t count, const char* one, const char* many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

// "K of N lines made" on the error stream, rewritten in place at most a few
// times a second; only on a terminal, where it is cleared before each report
// of a failed line and at the end.
class Progress {
 public:
  explicit Progress(std::size_t total) : total_(total), shown_(::isatty(STDERR_FILENO) == 1) {}

  void line_done() {
    ++done_;
    if (!shown_) return;
    const auto now = std::chrono::steady_clock::now();
    if (done_ < total_ && now - last_ < std::chrono::milliseconds(200)) return;
    last_ = now;
    std::cerr << "\r" << done_ << " of " << total_ << " lines made" << std::flush;
  }
  void clear() {
    if (shown_) std::cerr << "\r\x1b[K" << std::flush;
  }

 private:
  std::size_t total_, done_ = 0;
  bool shown_;
  std::chrono::steady_clock::time_point last_{};
};

// Refuses a pattern that names no file or gives two lines one name.
void check_names(const std::string& pattern, const BatchNamePattern& name, CodeLines& lines) {
  absolute_output_path(name(BatchCode{1, "A"}));  // throws UsageError for "" or "out/"
  if (const auto shared = first_shared_name(name, [&] { return lines.source(); })) {
    throw UsageError("Pattern '" + pattern + "' gives lines " + std::to_string(shared->first) + " and " +
                     std::to_string(shared->second) + " the same name; add {line} to tell them apart.");
  }
}

}  // namespace

void run_batch(const BatchArguments& args, std::ostream& out) {
  const std::string type = checked_type(args.type);
  const std::string barcode = checked_barcode(args.barcode);
  if (args.verify) refuse_unverifiable(barcode);
  // Told as the input is read, before the run: an input without line ends is
  // never read to its end.
  CodeLines lines(args.input, [](std::size_t line) {
    std::cerr << "line " << line << ": longer than " << kMostLineBytes
              << " bytes, more than any symbol holds; the line is skipped." << std::endl;
  });
  const BatchNamePattern name(args.pattern, lines.last_line());
  check_names(args.pattern, name, lines);

  BatchSettings settings;
  settings.barcode = barcode;
  settings.jobs = args.jobs;
  settings.verify = args.verify;
  settings.writer_options = choose_writer(type, args.compress).options;
  settings.writer_options.update(writer_options(args.writer, type));
  add_writer_options(args.symbol, barcode, settings.writer_options);
  settings.constructor_options = constructor_options(args.symbol, barcode);
  settings.make_writer = [type, compress = args.compress] { return choose_writer(type, compress).writer; };

  Progress progress(lines.codes());
  BatchEvents events;
  events.saved = [&](const BatchCode&, const std::string&) { progress.line_done(); };
  events.failed = [&](const BatchCode& code, const std::string& message) {
    progress.clear();
    std::cerr << "line " << code.line << ": " << message << std::endl;
    progress.line_done();
  };
  const std::string folder = std::filesystem::current_path().string();
  const BatchNamer absolute_name = [&](const BatchCode& code) {
    return absolute_output_path(name(code), folder);
  };
  const BatchResult result = generate_batch(lines.source(), absolute_name, settings, events);
  progress.clear();

  const std::size_t failed = result.failed + lines.too_long_lines();
  const std::string summary =
      count_of(result.saved, "file", "files") + " saved, " + count_of(failed, "line", "lines") + " failed.";
  if (failed > 0) throw BatchFailed(summary);
  out << summary << "\n";
}

}  // namespace zebrant::cli
