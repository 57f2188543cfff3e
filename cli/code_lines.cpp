#include "cli/code_lines.hpp"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace zebrant::cli {

namespace {

bool is_blank(const std::string& line) { return line.find_first_not_of(" \t") == std::string::npos; }

// Lines of a file, LF and CR LF alike, through the C library's buffered getline.
class LineReader {
 public:
  LineReader(std::FILE* file, std::string name) : file_(file), name_(std::move(name)) {}
  ~LineReader() { std::free(buffer_); }
  LineReader(const LineReader&) = delete;
  LineReader& operator=(const LineReader&) = delete;

  // The next line without its line end, or false at the end of the input.
  bool next(std::string& line) {
    const ssize_t length = ::getline(&buffer_, &capacity_, file_);
    if (length < 0) {
      if (std::ferror(file_))
        throw std::runtime_error("Cannot read '" + name_ + "': " + std::strerror(errno));
      return false;
    }
    std::size_t size = static_cast<std::size_t>(length);
    if (size > 0 && buffer_[size - 1] == '\n') --size;
    if (size > 0 && buffer_[size - 1] == '\r') --size;
    line.assign(buffer_, size);
    return true;
  }

 private:
  std::FILE* file_;
  std::string name_;
  char* buffer_ = nullptr;
  std::size_t capacity_ = 0;
};

}  // namespace

CodeLines::CodeLines(const std::string& input) : name_(input == "-" ? "standard input" : input) {
  const auto fail = [&] {
    return std::runtime_error("Cannot read '" + name_ + "': " + std::strerror(errno));
  };
  if (input == "-") {
    // Copied as it comes; the copy has no name and goes when it is closed.
    file_.reset(std::tmpfile());
    if (!file_) throw fail();
    char chunk[1 << 16];
    std::size_t got = 0;
    while ((got = std::fread(chunk, 1, sizeof chunk, stdin)) > 0) {
      if (std::fwrite(chunk, 1, got, file_.get()) != got) {
        throw std::runtime_error("Cannot keep standard input: " + std::string(std::strerror(errno)));
      }
    }
    if (std::ferror(stdin)) throw fail();
  } else {
    file_.reset(std::fopen(input.c_str(), "rb"));
    if (!file_) throw fail();
  }
  std::rewind(file_.get());
  LineReader reader(file_.get(), name_);
  std::string line;
  while (reader.next(line)) {
    ++last_line_;
    if (!is_blank(line)) ++codes_;
  }
}

BatchSource CodeLines::source() {
  std::rewind(file_.get());
  auto reader = std::make_shared<LineReader>(file_.get(), name_);
  auto line_number = std::make_shared<std::size_t>(0);
  return [reader, line_number]() -> std::optional<BatchCode> {
    std::string line;
    while (reader->next(line)) {
      ++*line_number;
      if (!is_blank(line)) return BatchCode{*line_number, std::move(line)};
    }
    return std::nullopt;
  };
}

}  // namespace zebrant::cli
