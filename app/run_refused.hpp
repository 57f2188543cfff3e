// A run refused before anything was made (numbers would run past 999999, a
// letter code that would write outside the working folder, another run in the
// same folder, a ledger that cannot be trusted, ...).
#pragma once

#include <stdexcept>

namespace labrivo {

class RunRefused : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace labrivo
