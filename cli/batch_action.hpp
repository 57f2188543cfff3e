// The action `batch`: a barcode file for every line of an input, made on every core.
#pragma once

#include <ostream>
#include <stdexcept>

#include "cli/batch_arguments.hpp"

namespace zebrant::cli {

// Checks the type, the barcode name and the output names (UsageError, before
// any file is written), makes a file for every code, reports each line that
// fails as "line K: message" on the error stream and ends with a summary of
// the files saved and the lines failed: on `out` when every line was made,
// else thrown as BatchFailed. An input that cannot be read is thrown as
// std::runtime_error.
void run_batch(const BatchArguments& args, std::ostream& out);

// Some lines failed; the message is the summary.
class BatchFailed : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace zebrant::cli
