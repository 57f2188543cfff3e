#include "cli/code_lines.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace zebrant::cli {

namespace {

constexpr std::size_t kChunk = 1 << 16;

bool is_blank(const std::string& line) { return line.find_first_not_of(" \t") == std::string::npos; }

[[noreturn]] void cannot_read(const std::string& name) {
  throw std::runtime_error("Cannot read '" + name + "': " + std::strerror(errno));
}

// Lines of a file, LF and CR LF alike, read in chunks; a line is kept only up
// to kMostLineBytes and a CR, the rest of a longer one passed over.
class LineReader {
 public:
  LineReader(std::FILE* file, std::string name) : file_(file), name_(std::move(name)), chunk_(kChunk) {}

  // The next line without its line end, or false at the end of the input.
  // `too_long` tells a line longer than kMostLineBytes; `line` is then empty.
  // `exceeded`, when given, is called as soon as the line is known to be too
  // long, before its end is read: an input without line ends has none.
  bool next(std::string& line, bool& too_long, const std::function<void()>& exceeded = {}) {
    line.clear();
    too_long = false;
    bool any = false;
    for (;;) {
      if (start_ == end_ && !fill()) break;
      any = true;
      const char* from = chunk_.data() + start_;
      const auto* found = static_cast<const char*>(std::memchr(from, '\n', end_ - start_));
      const std::size_t take = found != nullptr ? static_cast<std::size_t>(found - from) : end_ - start_;
      if (!too_long && line.size() + take <= kMostLineBytes + 1) {  // room for a CR before the LF
        line.append(from, take);
      } else if (!too_long) {
        too_long = true;
        line.clear();
        if (exceeded) exceeded();
      }
      start_ += take;
      if (found != nullptr) {
        ++start_;
        break;
      }
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.size() > kMostLineBytes) {
      too_long = true;
      line.clear();
      if (exceeded) exceeded();
    }
    return any;
  }

 private:
  bool fill() {
    start_ = 0;
    end_ = std::fread(chunk_.data(), 1, chunk_.size(), file_);
    if (end_ == 0 && std::ferror(file_)) cannot_read(name_);
    return end_ > 0;
  }

  std::FILE* file_;
  std::string name_;
  std::vector<char> chunk_;
  std::size_t start_ = 0, end_ = 0;
};

// Copies standard input to `copy` as it comes, each line cut after a few bytes
// more than kMostLineBytes: enough to be told too long, and no more. Each line
// cut is told to `too_long` as soon as it is.
void copy_standard_input(std::FILE* copy, const std::function<void(std::size_t line)>& too_long) {
  constexpr std::size_t kMostKept = kMostLineBytes + 2;
  std::vector<char> chunk(kChunk);
  std::size_t line_bytes = 0;  // of the line being copied, so far
  std::size_t line = 1;
  std::size_t got = 0;
  while ((got = std::fread(chunk.data(), 1, chunk.size(), stdin)) > 0) {
    std::size_t kept = 0;  // bytes moved to the front of `chunk`, to be written
    for (std::size_t i = 0; i < got;) {
      const auto* newline = static_cast<const char*>(std::memchr(chunk.data() + i, '\n', got - i));
      const std::size_t end = newline != nullptr ? static_cast<std::size_t>(newline - chunk.data()) : got;
      const std::size_t text = std::min(end - i, line_bytes < kMostKept ? kMostKept - line_bytes : 0);
      std::memmove(chunk.data() + kept, chunk.data() + i, text);
      kept += text;
      // Past kMostLineBytes and a CR, whatever follows: too long.
      if (line_bytes <= kMostLineBytes + 1 && line_bytes + (end - i) > kMostLineBytes + 1 && too_long)
        too_long(line);
      line_bytes += end - i;
      i = end;
      if (newline != nullptr) {
        chunk[kept++] = '\n';
        line_bytes = 0;
        ++line;
        ++i;
      }
    }
    if (std::fwrite(chunk.data(), 1, kept, copy) != kept) {
      throw std::runtime_error("Cannot keep standard input: " + std::string(std::strerror(errno)));
    }
  }
  if (std::ferror(stdin)) cannot_read("standard input");
}

}  // namespace

CodeLines::CodeLines(const std::string& input, const std::function<void(std::size_t line)>& too_long)
    : name_(input == "-" ? "standard input" : input) {
  const auto tell = [&](std::size_t line) {
    ++too_long_lines_;
    if (too_long) too_long(line);
  };
  if (input == "-") {
    // Copied as it comes; the copy has no name and goes when it is closed.
    file_.reset(std::tmpfile());
    if (!file_) cannot_read(name_);
    copy_standard_input(file_.get(), tell);
  } else {
    file_.reset(std::fopen(input.c_str(), "rb"));
    if (!file_) cannot_read(name_);
  }
  std::rewind(file_.get());
  LineReader reader(file_.get(), name_);
  std::string line;
  bool skipped = false;
  const std::function<void()> exceeded = [&] { tell(last_line_ + 1); };
  while (reader.next(line, skipped, input == "-" ? std::function<void()>() : exceeded)) {
    ++last_line_;
    if (!skipped && !is_blank(line)) ++codes_;
  }
}

BatchSource CodeLines::source() {
  std::rewind(file_.get());
  auto reader = std::make_shared<LineReader>(file_.get(), name_);
  auto line_number = std::make_shared<std::size_t>(0);
  return [reader, line_number]() -> std::optional<BatchCode> {
    std::string line;
    bool skipped = false;
    while (reader->next(line, skipped)) {
      ++*line_number;
      if (!skipped && !is_blank(line)) return BatchCode{*line_number, std::move(line)};
    }
    return std::nullopt;
  };
}

}  // namespace zebrant::cli
