// Label numbers kept in a shared PostgreSQL database, the one authority when
// several workstations draw from one letter code. Each page's range is taken
// in one short transaction under a row lock before the page is drawn, and
// marked saved once its files are written; the database's exclusion
// constraint makes an overlap of two issued ranges impossible.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/database_connection.hpp"
#include "app/database_schema.hpp"
#include "app/folder_record.hpp"
#include "app/issued_numbers.hpp"
#include "app/ledger.hpp"
#include "app/numbers_source.hpp"

namespace labrivo {

// Who takes a range, and where its sheet goes.
struct RangeOwner {
  std::string user;
  std::string host;
  std::string folder;  // absolute path
};

// A range as the database holds it.
struct DatabaseRange {
  long long id = 0;
  std::string letter_code;
  long long first = 0;
  long long last = 0;
  std::string user;
  std::string host;
  std::string folder;
  std::string file;
  std::string reserved_at;  // ISO 8601, UTC
};

// The ledger to import overlaps what the database holds (or itself); nothing
// was imported. The message names every overlapping range.
class ImportRefused : public DatabaseError {
 public:
  using DatabaseError::DatabaseError;
};

class NumbersDatabase {
 public:
  // Connects and checks that the schema is there, of this version, and that
  // the role may read it (and write it, for `access` write). Throws DatabaseError.
  explicit NumbersDatabase(const DatabaseSettings& settings, DatabaseAccess access = DatabaseAccess::write);

  const std::string& description() const { return connection_.description(); }

  // Once `stop_requested` says so, the statement being waited for is cancelled
  // (StatementCancelled).
  void stop_when(std::function<bool()> stop_requested) { connection_.stop_when(std::move(stop_requested)); }

  // The next free number of `letter_code`: the first after every issued range.
  long long next_free(const std::string& letter_code);

  // The file name of a range: prefix, first number, "-", last number, suffix.
  struct FileNaming {
    std::string prefix;
    std::string suffix;
  };

  // Takes `count` new numbers of `letter_code` in one statement, from the
  // higher of the next free number and `at_least`, recorded as reserved for
  // the file `file` names. Throws DatabaseError, also when no numbers are left.
  struct Reservation {
    long long id;
    long long first;
  };
  Reservation reserve(const std::string& letter_code, long long count, long long at_least,
                      const RangeOwner& owner, const FileNaming& file);

  // Records labels made again, `first` to `last`, as a reserved reprint.
  long long reserve_reprint(const std::string& letter_code, long long first, long long last,
                            const RangeOwner& owner, const std::string& file);

  // The range's files are written.
  void mark_saved(long long id);

  // Ranges reserved by `owner`'s host and folder whose sheet file is there
  // after all (a run that ended between saving and marking): marked saved.
  void mark_found_sheets_saved(const RangeOwner& owner);

  // The first number from `first` to `last` of `letter_code` that no issued
  // range holds.
  std::optional<long long> first_never_issued(const std::string& letter_code, long long first,
                                              long long last);

  // The first stretch of `ranges` (numbers of `letter_code`) that no issued
  // range of the database holds, as a range.
  std::optional<NumberRange> first_not_held(const std::string& letter_code,
                                            const std::vector<NumberRange>& ranges);

  // Issued ranges whose sheet was never marked saved and that no saved reprint
  // has made since: "reserved, not printed".
  std::vector<DatabaseRange> reserved_not_printed();

  // Every letter code with its next free number.
  std::vector<std::pair<std::string, long long>> next_free_numbers();

  // Moves what a folder counts as issued into the database in one
  // transaction: each ledger line and each unrecorded sheet a saved range,
  // `record.folder` as its folder, and each letter code's next free number
  // past them and past what "conf.ini" stores. Refuses (ImportRefused) when an
  // issued range overlaps what the database holds or another of the folder's,
  // naming every one.
  void import_folder(const FolderRecord& record);

 private:
  DatabaseConnection connection_;
};

}  // namespace labrivo
