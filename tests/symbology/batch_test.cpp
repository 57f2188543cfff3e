// Batches through the library: a range of codes in, a file each out, made on
// several threads; failures reported per code; the names from a pattern.
#include "symbology/batch.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <set>
#include <stdexcept>
#include <vector>

#include "support/expect_error.hpp"
#include "support/tools.hpp"
#include "symbology/batch_names.hpp"
#include "symbology/registry.hpp"
#include "writer/svg_writer.hpp"

namespace zebrant {
namespace {

using testing::TempDir;

// What the events report, in the order they came.
struct Record {
  std::mutex mutex;
  // Each pair holds the line number of the code, then the saved file's name or the failure
  // message.
  std::vector<std::pair<std::size_t, std::string>> saved, failed;

  // The callbacks keep a pointer to this Record, so it must outlive the batch that calls them.
  BatchEvents events() {
    BatchEvents events;
    events.saved = [this](const BatchCode& code, const std::string& file) {
      saved.emplace_back(code.line, file);
    };
    events.failed = [this](const BatchCode& code, const std::string& message) {
      failed.emplace_back(code.line, message);
    };
    return events;
  }
};

TEST(Batch, ARangeOfCodesGivesOneFileEachOnEveryThreadCount) {
  std::vector<std::string> codes;
  for (int i = 0; i < 60; ++i) codes.push_back("Lot " + std::to_string(i * 101));
  for (const unsigned jobs : {1u, 2u, 5u}) {
    SCOPED_TRACE(jobs);
    TempDir dir;
    BatchSettings settings;
    settings.barcode = "CODE128";
    settings.jobs = jobs;
    Record record;
    const BatchNamePattern pattern(dir.file("{line}"), codes.size());
    const BatchResult result = generate_batch(codes, pattern, settings, record.events());
    EXPECT_EQ(result.saved, codes.size());
    EXPECT_EQ(result.failed, 0u);
    // This must be an ASSERT: if nothing was saved, the set below would be empty and
    // *lines.begin() must not be read.
    ASSERT_EQ(record.saved.size(), codes.size());
    // The order of the events is not checked. Sixty different numbers with 1 as the lowest and 60
    // as the highest leave no gap and no repeat.
    std::set<std::size_t> lines;
    for (const auto& [line, file] : record.saved) {
      lines.insert(line);
      const std::string number = (line < 10 ? "0" : "") + std::to_string(line);
      EXPECT_EQ(file, dir.file(number + ".svg"));
    }
    EXPECT_EQ(lines.size(), codes.size());  // every line once
    EXPECT_EQ(*lines.begin(), 1u);
    EXPECT_EQ(*lines.rbegin(), codes.size());
    // Spot checks through a decoder: the code of line k is in file k.
    if (jobs != 2) continue;
    for (const std::size_t line : {1u, 37u, 60u}) {
      const std::string number = (line < 10 ? "0" : "") + std::to_string(line);
      EXPECT_EQ(testing::zbar_symbols_in_svg(testing::read_file(dir.file(number + ".svg"))),
                (std::vector<testing::DecodedSymbol>{{"CODE-128", codes[line - 1]}}));
    }
  }
}

TEST(Batch, ACodeThatFailsIsReportedAndTheOthersAreMade) {
  TempDir dir;
  const std::vector<std::string> codes = {"HERB1", "HERB!", "HERB3", "HERBÉ", "HERB5"};
  // The barcode is left at its default. That has to be Code 39, since the messages are compared
  // below with those of get("code39", ...).
  BatchSettings settings;
  settings.constructor_options = {{"add_checksum", false}};
  settings.jobs = 2;
  Record record;
  const BatchResult result =
      generate_batch(codes, BatchNamePattern(dir.file("{code}"), 5), settings, record.events());
  EXPECT_EQ(result.saved, 3u);
  EXPECT_EQ(result.failed, 2u);
  std::set<std::size_t> failed_lines;
  // Builds each failed code again on its own, with the same checksum option, and compares the
  // messages. ADD_FAILURE is reached only when get does not throw.
  for (const auto& [line, message] : record.failed) {
    failed_lines.insert(line);
    try {  // the message is the library's own for that code
      get("code39", codes[line - 1], nullptr, {{"add_checksum", false}});
      ADD_FAILURE() << "code " << codes[line - 1] << " was accepted here";
    } catch (const BarcodeError& error) {
      EXPECT_EQ(message, error.what());
    }
  }
  EXPECT_EQ(failed_lines, (std::set<std::size_t>{2, 4}));
  for (const char* name : {"HERB1.svg", "HERB3.svg", "HERB5.svg"}) {
    EXPECT_TRUE(std::filesystem::exists(dir.file(name))) << name;
  }
}

// A writer of the caller's own that saves in its own way, without giving its
// files' bytes, still saves every code when several threads make them.
TEST(Batch, AWriterThatOnlySavesIsUsedOnEveryThread) {
  class TextFileWriter : public SVGWriter {
   public:
    std::string save(const std::string& filename, const RenderOutput& output) override {
      testing::write_file(filename + ".txt", std::get<std::string>(output));
      return filename + ".txt";
    }
    // Without a value here the batch has no bytes to write itself and has to call save, which the
    // .txt names prove below.
    std::optional<OutputFile> output_file(const std::string&, const RenderOutput&) override {
      return std::nullopt;
    }
  };
  TempDir dir;
  BatchSettings settings;
  // A function that makes writers, not one writer: each call gives a new object, so threads need
  // not share one.
  settings.make_writer = [] { return std::make_shared<TextFileWriter>(); };
  settings.jobs = 2;
  Record record;
  // The codes are all equal, so only the names from {line}, 01 to 40, keep the files apart; {code}
  // would give one name for all.
  const std::vector<std::string> codes(40, "HERB1");
  const BatchResult result =
      generate_batch(codes, BatchNamePattern(dir.file("{line}"), 40), settings, record.events());
  EXPECT_EQ(result.saved, 40u);
  EXPECT_EQ(testing::file_names_in(dir.path()).size(), 40u);
  for (const auto& [line, file] : record.saved) EXPECT_TRUE(file.ends_with(".txt")) << file;
}

// Codes that come slowly are made as they come, not when enough of them have
// gathered: the source gives its second code only once the first is saved.
TEST(Batch, ACodeIsMadeWithoutWaitingForTheNext) {
  TempDir dir;
  BatchSettings settings;
  settings.jobs = 2;
  std::mutex mutex;
  std::condition_variable first_saved;
  bool saved = false;
  BatchEvents events;
  events.saved = [&](const BatchCode&, const std::string&) {
    // The source tests the flag under this same mutex, so the notification cannot fall between its
    // test and its sleep and get lost.
    const std::lock_guard lock(mutex);
    saved = true;
    first_saved.notify_all();
  };
  std::size_t line = 0;
  const BatchSource next = [&]() -> std::optional<BatchCode> {
    if (line == 1) {
      std::unique_lock lock(mutex);
      // A batch that gathered two codes before making the first would wait here for an event that
      // cannot come. The time limit turns that standstill into an exception, which fails the test.
      if (!first_saved.wait_for(lock, std::chrono::seconds(20), [&] { return saved; })) {
        throw std::runtime_error("the first code was not made while the source waited");
      }
    }
    if (line == 2) return std::nullopt;
    ++line;
    return BatchCode{line, "HERB" + std::to_string(line)};
  };
  EXPECT_EQ(generate_batch(next, BatchNamePattern(dir.file("{line}"), 2), settings, events).saved, 2u);
}

TEST(Batch, AnUnknownBarcodeOrAFailingSourceStopsTheBatch) {
  TempDir dir;
  BatchSettings settings;
  settings.barcode = "aztec";
  EXPECT_THROW(
      generate_batch(std::vector<std::string>{"A"}, BatchNamePattern(dir.file("{line}"), 1), settings),
      BarcodeNotFoundError);
  // The unknown name has to be refused before any file is made.
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));

  // The source fails after three codes: those are finished, then the error comes.
  settings.barcode = "code39";
  for (const unsigned jobs : {1u, 2u}) {
    settings.jobs = jobs;
    std::size_t line = 0;
    const BatchSource next = [&]() -> std::optional<BatchCode> {
      if (line == 3) throw std::runtime_error("input gone");
      ++line;
      return BatchCode{line, "C" + std::to_string(line)};
    };
    Record record;
    testing::expect_error<std::runtime_error>(
        [&] { generate_batch(next, BatchNamePattern(dir.file("{line}"), 9), settings, record.events()); },
        "input gone");
    // Counts events, not files: both rounds write the names 1, 2 and 3 into the same folder, so
    // the files of the first round could hide a loss in the second.
    EXPECT_EQ(record.saved.size(), 3u);
  }
}

TEST(BatchNames, LineNumbersArePaddedAndCodesMadeSafe) {
  struct Case {
    const char* pattern;
    std::size_t last_line, line;
    const char* code;
    const char* name;
  };
  const Case cases[] = {
      {"{line}", 9, 3, "x", "3"},
      {"{line}", 10, 3, "x", "03"},
      {"{line}", 10, 10, "x", "10"},
      {"a{line}b{line}", 120, 7, "x", "a007b007"},
      {"{code}", 1, 1, "Ab-09_.z", "Ab-09_.z"},
      {"{code}", 1, 1, "A/B C:*?", "A_B_C___"},
      {"{code}", 1, 1, "Äb\xff", "_b_"},           // one _ a character, one a stray byte
      {"{code}", 1, 1, "../etc", ".._etc"},        // no folder can come from a code
      {"out/{code}-{x}", 1, 1, "A", "out/A-{x}"},  // other braces stay as written
  };
  for (const Case& c : cases) {
    // The std::string in the middle is needed, as two plain character pointers cannot be added.
    SCOPED_TRACE(c.pattern + std::string(" ") + c.code);
    EXPECT_EQ(BatchNamePattern(c.pattern, c.last_line)(BatchCode{c.line, c.code}), c.name);
  }
}

TEST(BatchNames, TheFirstTwoLinesSharingANameAreFound) {
  struct Case {
    const char* pattern;
    std::vector<std::string> codes;
    // The two line numbers, the earlier first, or nullopt when every name differs.
    std::optional<std::pair<std::size_t, std::size_t>> shared;
  };
  const Case cases[] = {
      {"{line}", {"A", "A", "A"}, std::nullopt},
      {"{code}", {"A", "B", "a"}, std::nullopt},
      {"{code}", {"A", "B", "A/", "A_", "B"}, std::pair<std::size_t, std::size_t>{3, 4}},
      {"fixed", {"A"}, std::nullopt},
      {"fixed", {"A", "B"}, std::pair<std::size_t, std::size_t>{1, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pattern);
    // Every call gives a source that starts again at the first code. The position sits behind a
    // shared pointer, so copies of one source advance together, while a newly opened one has its
    // own.
    const auto reopen = [&] {
      auto at = std::make_shared<std::size_t>(0);
      return BatchSource([&codes = c.codes, at]() -> std::optional<BatchCode> {
        if (*at == codes.size()) return std::nullopt;
        ++*at;
        return BatchCode{*at, codes[*at - 1]};
      });
    };
    EXPECT_EQ(first_shared_name(BatchNamePattern(c.pattern, c.codes.size()), reopen), c.shared);
  }
}

}  // namespace
}  // namespace zebrant
