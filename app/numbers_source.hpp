// Where a folder's label numbers come from: the folder itself (its ledger and
// "conf.ini"), or a shared numbers database named by `database=` in
// "labrivo-numbers.ini" beside "conf.ini", or by the environment variable
// LABRIVO_DATABASE, which overrides the file.
//
//   # labrivo-numbers.ini
//   database = host=db.example.org dbname=herbarium user=anna
//
// The value is a libpq connection string or URI. A password never goes into
// the file (it is read by everyone who can read the folder): it belongs in
// ~/.pgpass or PGPASSWORD, and a file holding one is refused.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/ini_file.hpp"
#include "app/run_refused.hpp"

namespace labrivo {

inline constexpr const char* kNumbersConfigFileName = "labrivo-numbers.ini";
inline constexpr const char* kDatabaseVariable = "LABRIVO_DATABASE";

// The connection string that the entries of "labrivo-numbers.ini" name, or
// nothing when they name none. Throws RunRefused for a key other than
// "database" (a misspelt one would silently mean folder mode) and for a
// connection string that holds a password.
std::optional<std::string> database_in_numbers_file(const std::vector<IniEntry>& entries);

// The connection string configured for `folder`, or nothing in folder mode.
// Throws RunRefused when the file cannot be read, or its connection string
// holds a password.
std::optional<std::string> configured_database(const std::filesystem::path& folder);

}  // namespace labrivo
