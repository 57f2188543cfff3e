// A command line that cannot be run as given: reported with the usage summary
// and status 2, unlike errors of the library or of the output file.
#pragma once

#include <stdexcept>

namespace zebrant::cli {

class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace zebrant::cli
