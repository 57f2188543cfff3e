// The input of `zebrant batch`: one code a line, from a file or from standard
// input. Standard input is copied to an unnamed temporary file as it is read,
// so that the input can be read more than once (the width of the line numbers
// and the check of the names come before any file is made) while memory stays
// flat however long it is.
#pragma once

#include <cstddef>
#include <cstdio>
#include <memory>
#include <string>

#include "symbology/batch.hpp"

namespace zebrant::cli {

class CodeLines {
 public:
  // Opens `input` ("-": standard input) and reads it through once. Throws
  // std::runtime_error naming the input when it cannot be opened or read.
  explicit CodeLines(const std::string& input);
  CodeLines(const CodeLines&) = delete;
  CodeLines& operator=(const CodeLines&) = delete;

  // The number of the input's last line (0 for an empty input).
  std::size_t last_line() const { return last_line_; }
  // How many lines hold a code (those that are not blank).
  std::size_t codes() const { return codes_; }

  // Reads the codes from the start: each line without its line end (LF, or CR
  // LF), numbered from 1; blank lines (empty, or spaces and tabs only) are
  // skipped. One reading at a time: a new one ends the one before.
  BatchSource source();

 private:
  struct Closer {
    void operator()(std::FILE* file) const { std::fclose(file); }
  };
  std::string name_;
  std::unique_ptr<std::FILE, Closer> file_;
  std::size_t last_line_ = 0;
  std::size_t codes_ = 0;
};

}  // namespace zebrant::cli
