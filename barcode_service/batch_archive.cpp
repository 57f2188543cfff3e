/*
 * Turns a request body of codes, one a line, into a ZIP archive held wholly in memory. The body is
 * cut into numbered lines, the query gives one set of arguments that they all share, and each
 * line's code is put into that set and made into a file in turn. A line that fails with status 400
 * is noted and the loop goes on, so that one answer can report many bad lines; other errors end
 * the batch at once. The archive is closed and read back only when no line has failed.
 */
#include "barcode_service/batch_archive.hpp"

#include <zip.h>

#include <chrono>
#include <deque>
#include <memory>
#include <string_view>

#include "barcode_service/barcode_file.hpp"
#include "barcode_service/barcode_request.hpp"
#include "core/shown_text.hpp"
#include "core/text_case.hpp"
#include "http/http_error.hpp"
#include "http/query.hpp"
#include "symbology/batch_names.hpp"

namespace zebrant::service {

namespace {

// The line number in the default keeps names apart when a batch repeats a code.
constexpr std::string_view kDefaultPattern = "{line}-{code}";
// The most failed lines a refusal lists.
constexpr std::size_t kMostReportedLines = 100;

// The code is a view into the request's body, so the body must outlive the lines.
struct Line {
  std::size_t number;
  std::string_view code;
};

// The lines of `body` that hold a code, numbered from 1 among all lines: as
// `zebrant batch` reads its input (LF or CR LF, blank lines skipped).
std::vector<Line> code_lines(std::string_view body) {
  std::vector<Line> lines;
  std::size_t number = 0;
  while (!body.empty()) {
    ++number;
    const std::size_t end = body.find('\n');
    std::string_view line = body.substr(0, end);
    // A last line without a line feed empties the body and ends the loop. A body ending in a line
    // feed leaves nothing after it, so no extra line is counted.
    body = end == std::string_view::npos ? std::string_view() : body.substr(end + 1);
    if (line.ends_with('\r')) line.remove_suffix(1);
    // Only the test ignores spaces and tabs; a line that is kept still has those around its code.
    if (line.find_first_not_of(" \t") != std::string_view::npos) lines.push_back({number, line});
  }
  return lines;
}

// A ZIP archive built in memory by libzip.
class ZipInMemory {
 public:
  // A constructor that throws never reaches the destructor, so the source is freed by hand when
  // the archive cannot be opened.
  ZipInMemory() {
    zip_error_init(&error_);
    source_ = zip_source_buffer_create(nullptr, 0, 0, &error_);
    if (source_ == nullptr) throw std::bad_alloc();
    archive_ = zip_open_from_source(source_, ZIP_TRUNCATE, &error_);
    if (archive_ == nullptr) {
      zip_source_free(source_);
      throw std::runtime_error("Cannot start a ZIP archive.");
    }
    // The open archive owns the first reference to the source and gives it up when closed. This
    // second one keeps the written bytes alive for bytes() to read and is released by the
    // destructor.
    zip_source_keep(source_);
  }
  ~ZipInMemory() {
    // An archive still open here was never finished, as after a refused batch, and is dropped
    // without being written.
    if (archive_ != nullptr) zip_discard(archive_);
    zip_source_free(source_);
    zip_error_fini(&error_);
  }
  ZipInMemory(const ZipInMemory&) = delete;
  ZipInMemory& operator=(const ZipInMemory&) = delete;

  // Adds a file; `compress`: deflate it (images are stored as they are).
  void add(const std::string& name, std::string bytes, bool compress) {
    // libzip gets a pointer to these bytes, not a copy, and reads them only at zip_close. A deque
    // leaves its elements in place as it grows; a vector would move them and leave the pointers
    // dangling.
    const std::string& kept = files_.emplace_back(std::move(bytes));
    zip_source_t* file = zip_source_buffer(archive_, kept.data(), kept.size(), 0);
    if (file == nullptr) throw std::runtime_error("Cannot add a file to a ZIP archive.");
    // Without the overwrite flag, a name already in the archive gives a negative index. libzip
    // takes over the file source only on success, so the failing branch must free it.
    const zip_int64_t index = zip_file_add(archive_, name.c_str(), file, ZIP_FL_ENC_UTF_8);
    if (index < 0) {
      zip_source_free(file);
      throw http::HttpError(400, "The batch names two files " + shown_text(name) +
                                     "; add {line} to the pattern to tell them apart.");
    }
    zip_set_file_compression(archive_, static_cast<zip_uint64_t>(index),
                             compress ? ZIP_CM_DEFLATE : ZIP_CM_STORE, 0);
  }

  // The archive's bytes; the archive is closed.
  std::string bytes() {
    if (zip_close(archive_) != 0) throw std::runtime_error("Cannot finish a ZIP archive.");
    // zip_close has freed the archive, so the pointer is cleared to keep the destructor from
    // discarding it again.
    archive_ = nullptr;
    std::string bytes;
    if (zip_source_open(source_) != 0) throw std::runtime_error("Cannot read a ZIP archive made in memory.");
    // The size is learnt by seeking to the end and asking for the position; the second seek
    // returns to the start for the read.
    zip_source_seek(source_, 0, SEEK_END);
    const zip_int64_t size = zip_source_tell(source_);
    zip_source_seek(source_, 0, SEEK_SET);
    bytes.resize(static_cast<std::size_t>(std::max<zip_int64_t>(size, 0)));
    const zip_int64_t read = zip_source_read(source_, bytes.data(), bytes.size());
    zip_source_close(source_);
    if (read != size) throw std::runtime_error("Cannot read a ZIP archive made in memory.");
    return bytes;
  }

 private:
  zip_error_t error_;
  zip_source_t* source_ = nullptr;
  zip_t* archive_ = nullptr;
  std::deque<std::string> files_;  // each kept until the archive is written
};

}  // namespace

// The checks that need no barcode come first: encoding, type, pattern and number of lines. A
// request that fails one of them is refused before any image is made.
http::Response batch_answer(const http::Request& request, const ServiceSettings& settings) {
  if (const auto encoding = request.header("content-encoding");
      encoding && ascii_lower(*encoding) != "identity") {
    throw http::HttpError(415, "Send the lines as plain text, not compressed.");
  }
  const http::QueryPairs query = http::parse_query(request.query);
  cli::CreateArguments args;
  std::string type_name = "svg", pattern(kDefaultPattern);
  // When a name is repeated in the query, its last value wins.
  for (const auto& [name, value] : query) {
    if (name == "barcode") args.barcode = value;
    if (name == "type") type_name = value;
    if (name == "pattern") pattern = value;
  }
  read_options(query, args, false, {"barcode", "type", "pattern"});
  const std::optional<OutputType> type = output_type(type_name);
  if (!type) {
    throw http::HttpError(
        404, "Unknown type " + shown_text(type_name) + "; /symbologies lists the barcodes and types.");
  }
  args.type = type->type;
  args.compress = type->compress;
  // A slash in an entry's name would make a folder in the archive, and a NUL would cut the name
  // short where add() passes it on as a C string.
  if (pattern.find_first_of("/\\") != std::string::npos || pattern.find('\0') != std::string::npos) {
    throw http::HttpError(400, "A batch's pattern names files in one folder: it holds no / or \\.");
  }
  const std::vector<Line> lines = code_lines(request.body);
  if (lines.empty()) throw http::HttpError(400, "The batch holds no line with a code.");
  if (lines.size() > settings.most_batch_lines) {
    throw http::HttpError(413, "The batch holds " + std::to_string(lines.size()) + " lines, more than the " +
                                   std::to_string(settings.most_batch_lines) + " allowed.");
  }
  // This is the highest line number, which exceeds the count of lines when blank ones were
  // skipped: 3, not 2, for "A\n\nB".
  const BatchNamePattern name(pattern, lines.back().number);
  ZipInMemory archive;
  std::size_t total = 0;
  std::string failures;
  std::size_t failed = 0;
  for (const Line& line : lines) {
    // The deadline is checked before each line, so a barcode already begun is finished first. The
    // throw lies outside the try block and ends the whole batch.
    if (std::chrono::steady_clock::now() > request.deadline) {
      throw http::HttpError(503,
                            "The batch takes longer than this server allows; send fewer lines at a time.");
    }
    args.code = std::string(line.code);
    try {
      if (args.code.size() > settings.most_data_bytes) {
        throw http::HttpError(400, "The data holds " + std::to_string(args.code.size()) +
                                       " bytes, more than the " + std::to_string(settings.most_data_bytes) +
                                       " allowed.");
      }
      BarcodeFile file = make_barcode_file(args, settings.most_pixels);
      // The total counts the files before the ZIP deflates them, and goes on counting after a line
      // has failed.
      total += file.bytes.size();
      if (total > settings.most_batch_bytes) {
        throw http::HttpError(413, "The batch's files come to more than the " +
                                       std::to_string(settings.most_batch_bytes) + " bytes allowed.");
      }
      // After the first failure the remaining lines are still made, to find their errors, but no
      // longer archived. Name clashes, which only add() detects, are therefore not looked for from
      // then on.
      if (failed == 0) {
        // SVG is deflated unless its type is already compressed; ZPL and EPS are deflated too, and
        // other types are stored.
        const bool compress =
            type->type == "SVG" ? !type->compress : type->type == "ZPL" || type->type == "EPS";
        archive.add(name(BatchCode{line.number, args.code}) + "." + file.extension, std::move(file.bytes),
                    compress);
      }
    } catch (const http::HttpError& error) {
      // Status 400 concerns one line, while others, such as the 413 thrown above, concern the
      // whole batch and pass through.
      if (error.status() != 400) throw;
      // Failures beyond the limit are counted but not listed: 103 of them give 100 messages and
      // "... and 3 more."
      if (++failed <= kMostReportedLines)
        failures += "line " + std::to_string(line.number) + ": " + error.what() + "\n";
    }
  }
  if (failed > 0) {
    if (failed > kMostReportedLines)
      failures += "... and " + std::to_string(failed - kMostReportedLines) + " more.\n";
    failures += std::to_string(failed) + (failed == 1 ? " line" : " lines") + " failed; no file was made.";
    throw http::HttpError(400, failures);
  }
  http::Response response;
  response.body = archive.bytes();
  response.set("Content-Type", "application/zip");
  response.set("Content-Disposition", "attachment; filename=\"barcodes.zip\"");
  response.set("Cache-Control", "no-store");
  return response;
}

}  // namespace zebrant::service
