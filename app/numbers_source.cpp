#include "app/numbers_source.hpp"

#include <cstdlib>

#include "app/database_connection.hpp"
#include "app/ini_file.hpp"

namespace labrivo {

namespace fs = std::filesystem;

std::optional<std::string> configured_database(const fs::path& folder) {
  if (const char* value = std::getenv(kDatabaseVariable); value && *value) return std::string(value);
  const fs::path path = folder / kNumbersConfigFileName;
  std::optional<std::string> database;
  try {
    const auto entries = read_ini_file(path);
    if (!entries) return std::nullopt;
    for (const IniEntry& entry : *entries) {
      if (entry.key != "database") {
        throw ini_error(kNumbersConfigFileName, entry.line,
                        "unknown key \"" + entry.key + "\" (only \"database\" is read)");
      }
      database = entry.value;
    }
  } catch (const IniError& error) {
    throw RunRefused(std::string(error.what()) + "; nothing was made.");
  }
  if (!database || database->empty()) return std::nullopt;
  if (conninfo_has_password(*database)) {
    throw RunRefused(
        "The connection string in '" + path.string() +
        "' holds a password, which everyone who can read the folder would see. Remove it and put "
        "it in ~/.pgpass (or PGPASSWORD) instead; nothing was made.");
  }
  return database;
}

}  // namespace labrivo
