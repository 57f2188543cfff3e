// Output names of a batch from a pattern: "{line}" becomes the line number,
// zero-padded to the width of the last line's number, and "{code}" the code
// with every character outside A-Z a-z 0-9 - _ . replaced by "_".
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "symbology/batch.hpp"

namespace zebrant {

// The code as it appears in a file name: one "_" for every character (UTF-8
// code point, or byte that is no valid UTF-8) outside A-Z a-z 0-9 - _ .
std::string file_name_safe(std::string_view code);

class BatchNamePattern {
 public:
  // `last_line`: the number of the input's last line, which sets the width of {line}.
  BatchNamePattern(std::string pattern, std::size_t last_line);

  std::string operator()(const BatchCode& code) const;

  bool uses_line() const { return uses_line_; }
  bool uses_code() const { return uses_code_; }

 private:
  std::string pattern_;
  std::size_t width_;
  bool uses_line_, uses_code_;
};

// The line numbers of the first two codes from `next` that `name` gives the
// same name, or nothing when every name differs. A pattern with {line} never
// repeats a name and reads no code. Otherwise the names are compared by a
// 64-bit hash (16 bytes kept a code), and codes whose hashes meet are compared
// whole by reading the source again from `reopen`, so no two different names
// are ever taken for one.
std::optional<std::pair<std::size_t, std::size_t>> first_shared_name(
    const BatchNamePattern& name, const std::function<BatchSource()>& reopen);

}  // namespace zebrant
