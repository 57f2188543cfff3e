// zebrant.batch(): a file for each code, made on every core by the library's
// batch, while Python's lock is free.
#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "output_types.hpp"
#include "symbol_settings.hpp"

namespace zebrant::python {

struct BatchFailure {
  std::size_t line;  // from 1
  std::string code;
  std::string message;
};

struct BatchOutcome {
  std::vector<std::string> files;    // in the order of the codes
  std::vector<BatchFailure> failed;  // in the order of the codes
};

// Makes the file of every code under the name `pattern` gives it ("{line}",
// "{code}"; the type's extension is added). A code that fails is reported in
// the outcome and the others are still made. Throws BarcodeNotFoundError, and
// std::invalid_argument for a pattern that gives two codes one name or for
// settings a batch cannot take, before any file is made.
BatchOutcome run_batch(const std::vector<std::string>& codes, const std::string& pattern,
                       const std::string& symbology, const OutputType& type, const SymbolSettings& settings,
                       unsigned jobs);

}  // namespace zebrant::python
