// The ledger "labels-issued.csv": one line for every label sheet ever saved in
// the folder, so that the numbers it lists are never issued again.
//
//   time,user,host,letter_code,first,last,file,kind
//   2026-12-14T09:05:00Z,anna,herb-pc,XYZ,000001,000052,XYZ000001-000052 barcodes.png,issued
//
// time is ISO 8601 in UTC (a real date and time); letter_code is the code the
// labels carry (upper case; a letter code as "conf.ini" takes it); first and last are the sheet's first and
// last label numbers; kind is "issued" for new numbers and "reprint" for labels made again. A sheet made with
// another layout than the 52-up sheet has a ninth field, the layout's name (or its file's); lines of the
// 52-up sheet stay as they always were. Fields holding a comma or a double quote are quoted as in CSV.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "app/run_refused.hpp"

namespace labrivo {

inline constexpr const char* kLedgerFileName = "labels-issued.csv";
inline constexpr const char* kLedgerHeader = "time,user,host,letter_code,first,last,file,kind";

enum class LedgerKind { issued, reprint };

struct LedgerEntry {
  std::string time;
  std::string user;
  std::string host;
  std::string letter_code;
  std::string first;  // six digits
  std::string last;   // six digits, not below first
  std::string file;
  LedgerKind kind = LedgerKind::issued;
  std::string layout;  // empty: the 52-up sheet

  friend bool operator==(const LedgerEntry&, const LedgerEntry&) = default;
};

// A ledger line that does not read as a record (hand-edited, cut short): the
// message names the file, the line number and what is wrong. No run can tell
// which numbers are free until it is mended, so runs refuse.
class MalformedLedger : public RunRefused {
 public:
  using RunRefused::RunRefused;
};

// The records of `content`, the text of the ledger at `path` (named in
// messages). The first line must be the header; every other line a record.
// Throws MalformedLedger.
std::vector<LedgerEntry> parse_ledger(const std::string& content, const std::string& path);

// The records of the ledger file at `path`, read a piece at a time (a file
// without line ends is refused at its first 4 KiB, not read whole). Throws
// MalformedLedger, or RunRefused for a folder or a file that cannot be read.
std::vector<LedgerEntry> read_ledger_file(const std::filesystem::path& path);

// The records of the ledger in `folder`; none when there is no ledger yet.
std::vector<LedgerEntry> read_ledger(const std::filesystem::path& folder);

// One record as a line of the file, line end included.
std::string ledger_line(const LedgerEntry& entry);

// Refuses (RunRefused) a run whose ledger in `folder` could not be appended
// to: a folder, a link that leads nowhere, anything but a regular file, or a
// file not writable by the user. Checked before any number is taken; no
// ledger yet is fine (the folder is checked for that).
void refuse_unwritable_ledger(const std::filesystem::path& folder);

// Appends the record to the ledger in `folder` (created with its header line
// first) and syncs it to the disk before returning. Throws
// zebrant::FileWriteError.
void append_to_ledger(const std::filesystem::path& folder, const LedgerEntry& entry);

}  // namespace labrivo
