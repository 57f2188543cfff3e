// Where a folder's label numbers come from: the folder itself (its ledger and
// "conf.ini"), or a shared numbers database named by `database=` in
// "labrivo-numbers.ini" beside "conf.ini", or by the environment variable
// LABRIVO_DATABASE, which replaces the file.
//
//   # labrivo-numbers.ini
//   database = host=db.example.org dbname=herbarium user=anna
//   lock_timeout = 5          # seconds a statement waits for another client's lock
//   statement_timeout = 10    # seconds a statement may take in all
//
// The value is a libpq connection string or URI. A password never goes into
// the file (it is read by everyone who can read the folder): it belongs in
// ~/.pgpass or PGPASSWORD, and a file holding one is refused. A folder with
// the file (or a link in its place) numbers from the database only: a file
// that names none, or cannot be read, refuses every run.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/database_connection.hpp"
#include "app/ini_file.hpp"
#include "app/run_refused.hpp"

namespace labrivo {

inline constexpr const char* kNumbersConfigFileName = "labrivo-numbers.ini";
inline constexpr const char* kDatabaseVariable = "LABRIVO_DATABASE";

// A numbers database as a folder is configured to use it.
struct DatabaseSettings {
  std::string conninfo;
  DatabaseTimeouts timeouts;
};

// What the entries of "labrivo-numbers.ini" configure. Throws RunRefused for a
// key other than "database", "lock_timeout" and "statement_timeout" (a
// misspelt one would silently mean something else), for a timeout that is not
// whole seconds from 1 to 3600, for a file that names no database, and for a
// connection string that holds a password.
DatabaseSettings database_in_numbers_file(const std::vector<IniEntry>& entries);

// The database configured for `folder`, or nothing in folder mode (no
// "labrivo-numbers.ini" there and no LABRIVO_DATABASE). Throws RunRefused
// when the file is there but cannot be read (a link that leads nowhere, say)
// or is refused as above.
std::optional<DatabaseSettings> configured_database(const std::filesystem::path& folder);

}  // namespace labrivo
