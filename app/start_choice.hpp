// The question a run asks when the folder says that the number it would start
// from is already issued, and the answers.
#pragma once

#include <string>

namespace labrivo {

struct StartConflict {
  std::string letter_code;
  std::string typed;      // six digits: where the run would start
  std::string next_free;  // six digits: where the folder says the free numbers begin
  std::string reason;     // why, a sentence for the user
  // True when only "conf.ini" moved on (another run since the form read it);
  // false when the ledger or a saved sheet lists the numbers as issued.
  bool stored_number_only = false;
  // The typed labels ("typed" to "typed_last") were all issued, so they can be
  // made again as a recorded reprint.
  bool reprint_possible = false;
  std::string typed_last;  // six digits
};

enum class StartChoice {
  next_free,  // start at next_free (the default)
  reprint,    // make the typed labels again, recorded as a reprint
  cancel,     // make nothing
};

}  // namespace labrivo
