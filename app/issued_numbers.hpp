// What a folder says about the label numbers already issued for one letter
// code: the ledger's "issued" lines, the sheet files saved there, and the next
// free number that "conf.ini" stores. Read with the folder locked.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/ledger.hpp"
#include "app/start_choice.hpp"

namespace labrivo {

// Label numbers as whole numbers; 1000000 stands for "none left".
struct NumberRange {
  long long first;
  long long last;
};

// The letter code as the labels carry it: ASCII letters in upper case.
std::string label_letter_code(const std::string& letter_code);

// The numbers of a sheet file of `letter_code`, from its name
// "<letter code><first>-<last> barcodes.png" (letter case ignored); nothing for
// other names.
std::optional<NumberRange> sheet_file_numbers(const std::string& file_name, const std::string& letter_code);

class IssuedNumbers {
 public:
  // Reads the ledger (throws MalformedLedger), the sheet file names and
  // "conf.ini" in `folder`.
  IssuedNumbers(const std::filesystem::path& folder, const std::string& letter_code);

  // When a run of `labels` labels would start at `typed` although the folder
  // says a higher number is the next free one: the question to ask.
  std::optional<StartConflict> conflict(long long typed, long long labels) const;

  // The first number from `first` to `last` that the ledger does not list as issued.
  std::optional<long long> first_never_issued(long long first, long long last) const;

 private:
  std::string letter_code_;
  std::vector<NumberRange> issued_;        // ledger, kind issued, this letter code
  std::optional<NumberRange> last_sheet_;  // the sheet file with the highest numbers
  std::string last_sheet_name_;
  std::optional<long long> stored_next_;  // conf.ini, when it holds this letter code
};

}  // namespace labrivo
