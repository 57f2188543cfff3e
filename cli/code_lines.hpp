// The input of `zebrant batch`: one code a line, from a file or from standard
// input. Standard input is copied to an unnamed temporary file as it is read,
// so that the input can be read more than once (the width of the line numbers
// and the check of the names come before any file is made) while memory stays
// flat however long it is.
//
// A line longer than kMostLineBytes holds more than any symbol can: it is
// never held whole (nor copied whole), only reported as soon as it is seen and
// skipped to its end, so that an input without line ends (a binary file,
// /dev/zero) cannot exhaust memory or disk.
#pragma once

#include <cstddef>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>

#include "symbology/batch.hpp"

namespace zebrant::cli {

// Far above the largest code a symbol here holds (a few thousand characters).
inline constexpr std::size_t kMostLineBytes = 64 * 1024;

class CodeLines {
 public:
  // Opens `input` ("-": standard input) and reads it through once, telling
  // `too_long` the number of each line longer than kMostLineBytes as soon as it
  // gets there. Throws std::runtime_error naming the input when it cannot be
  // opened or read.
  explicit CodeLines(const std::string& input, const std::function<void(std::size_t line)>& too_long = {});
  CodeLines(const CodeLines&) = delete;
  CodeLines& operator=(const CodeLines&) = delete;

  // The number of the input's last line (0 for an empty input).
  std::size_t last_line() const { return last_line_; }
  // How many lines hold a code (those that are neither blank nor too long).
  std::size_t codes() const { return codes_; }
  // How many lines are too long.
  std::size_t too_long_lines() const { return too_long_lines_; }

  // Reads the codes from the start: each line without its line end (LF, or CR
  // LF), numbered from 1; blank lines (empty, or spaces and tabs only) and
  // lines too long are skipped. One reading at a time: a new one ends the one
  // before.
  BatchSource source();

 private:
  struct Closer {
    void operator()(std::FILE* file) const { std::fclose(file); }
  };
  std::string name_;
  std::unique_ptr<std::FILE, Closer> file_;
  std::size_t last_line_ = 0;
  std::size_t codes_ = 0;
  std::size_t too_long_lines_ = 0;
};

}  // namespace zebrant::cli
