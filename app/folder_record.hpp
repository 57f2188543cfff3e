// Everything folder mode counts as issued in one folder, gathered to move it
// into a numbers database (`labrivo --import-ledger`): the ledger's lines, the
// sheet files there that no ledger line holds, and the next free number that
// "conf.ini" stores. Read with the folder's run lock held.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "app/ledger.hpp"

namespace labrivo {

struct FolderRecord {
  std::filesystem::path folder;     // absolute
  std::vector<LedgerEntry> ledger;  // the ledger file's records
  // Sheets whose numbers no "issued" line of the ledger holds, as the records
  // they would have had: issued, their file's time, this user and host.
  std::vector<LedgerEntry> unrecorded_sheets;
  // Letter code (upper case) -> the next free number "conf.ini" stores for it.
  std::map<std::string, long long> stored_next;
};

// Reads the ledger file `ledger` (read_ledger_file), the sheets beside it and
// the "conf.ini" there. Throws MalformedLedger or RunRefused, naming the file
// and what is wrong with it (a "conf.ini" whose letter code or number does not
// read is refused: its number could not be moved over).
FolderRecord read_folder_record(const std::filesystem::path& ledger);

}  // namespace labrivo
