#include "app/numbers_source.hpp"

#include <cstdlib>

#include "app/database_connection.hpp"
#include "app/ini_file.hpp"

namespace labrivo {

namespace fs = std::filesystem;

std::optional<std::string> database_in_numbers_file(const std::vector<IniEntry>& entries) {
  std::optional<std::string> database;
  for (const IniEntry& entry : entries) {
    // A misspelt key must not leave a workstation numbering on its own unnoticed.
    if (entry.key != "database") {
      throw RunRefused(std::string(ini_error(kNumbersConfigFileName, entry.line,
                                             "unknown key \"" + entry.key + "\" (only \"database\" is read)")
                                       .what()) +
                       "; nothing was made.");
    }
    database = entry.value;
  }
  if (!database || database->empty()) return std::nullopt;
  if (conninfo_has_password(*database)) {
    throw RunRefused(std::string("The connection string in ") + kNumbersConfigFileName +
                     " holds a password, which everyone who can read the folder would see. Remove it and put "
                     "it in ~/.pgpass (or PGPASSWORD) instead; nothing was made.");
  }
  return database;
}

std::optional<std::string> configured_database(const fs::path& folder) {
  if (const char* value = std::getenv(kDatabaseVariable); value && *value) return std::string(value);
  std::optional<std::vector<IniEntry>> entries;
  try {
    entries = read_ini_file(folder / kNumbersConfigFileName);
  } catch (const IniError& error) {
    throw RunRefused(std::string(error.what()) + "; nothing was made.");
  }
  if (!entries) return std::nullopt;
  return database_in_numbers_file(*entries);
}

}  // namespace labrivo
