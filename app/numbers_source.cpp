/*
 * Works out which shared numbers database, if any, a folder draws from, and turns that choice into
 * connection settings. configured_database asks the environment variable first and the folder's
 * settings file second, and passes the file's entries to database_in_numbers_file for checking. An
 * empty result means numbering from the folder itself, so it is returned only when no file or link
 * stands there. A file that is there but unusable ends in RunRefused, so a run cannot slip back to
 * the folder's own numbers.
 */
#include "app/numbers_source.hpp"

#include <cstdlib>
#include <system_error>

#include "app/database_connection.hpp"
#include "app/ini_file.hpp"
#include "core/digits.hpp"
#include "core/shown_text.hpp"

namespace labrivo {

namespace fs = std::filesystem;

namespace {

// Adds the closing words and the full stop itself, so `why` must come without end punctuation.
RunRefused refused(const std::string& why) { return RunRefused(why + "; nothing was made."); }

// Borrows only the wording of ini_error, with file name and line, so that callers meet a
// RunRefused and not an IniError.
RunRefused refused_at(const IniEntry& entry, const std::string& why) {
  return refused(ini_error(kNumbersConfigFileName, entry.line, why).what());
}

int timeout_seconds(const IniEntry& entry) {
  const std::string& text = entry.value;
  // The length limit comes before std::stoi, so the conversion cannot overflow, and the empty
  // check keeps it from throwing. "0005" passes as 5, while "00005" is refused for its length and
  // "0" for its range.
  if (!text.empty() && text.size() <= 4 && zebrant::all_digits(text)) {
    const int value = std::stoi(text);
    if (value >= 1 && value <= kMostTimeoutSeconds) return value;
  }
  throw refused_at(entry, entry.key + " must be whole seconds from 1 to " +
                              std::to_string(kMostTimeoutSeconds) + ", not \"" + zebrant::shown_text(text) +
                              "\"");
}

}  // namespace

DatabaseSettings database_in_numbers_file(const std::vector<IniEntry>& entries) {
  DatabaseSettings settings;
  for (const IniEntry& entry : entries) {
    if (entry.key == "database") {
      settings.conninfo = entry.value;
    } else if (entry.key == "lock_timeout") {
      settings.timeouts.lock_seconds = timeout_seconds(entry);
    } else if (entry.key == "statement_timeout") {
      settings.timeouts.statement_seconds = timeout_seconds(entry);
    } else {
      // A misspelt key must not leave a workstation numbering on its own unnoticed.
      throw refused_at(entry,
                       "unknown key \"" + entry.key +
                           "\" (only \"database\", \"lock_timeout\" and \"statement_timeout\" are read)");
    }
  }
  if (settings.conninfo.empty()) {
    // The file says this folder shares its numbers; numbering from the folder
    // alone would repeat the numbers the others print.
    throw refused(std::string(kNumbersConfigFileName) +
                  " names no database (database = CONNECTION), so this folder's numbers cannot be "
                  "taken from the shared database. Name it there, or remove the file to number from this "
                  "folder alone");
  }
  // Checked for the file's string only; a value from the environment variable never passes through
  // here.
  if (conninfo_has_password(settings.conninfo)) {
    throw RunRefused(std::string("The connection string in ") + kNumbersConfigFileName +
                     " holds a password, which everyone who can read the folder would see. Remove it and put "
                     "it in ~/.pgpass (or PGPASSWORD) instead; nothing was made.");
  }
  return settings;
}

std::optional<DatabaseSettings> configured_database(const fs::path& folder) {
  // A variable that is set but empty counts as unset. Otherwise the file is not even looked at,
  // and the timeouts keep their defaults.
  if (const char* value = std::getenv(kDatabaseVariable); value && *value) return DatabaseSettings{value, {}};
  const fs::path path = folder / kNumbersConfigFileName;
  std::error_code error;
  // symlink_status looks at the link itself. Following it would report a dangling link as not
  // found, and the folder would quietly number on its own.
  const fs::file_status link = fs::symlink_status(path, error);
  if (link.type() == fs::file_type::not_found) return std::nullopt;
  if (fs::is_symlink(link) && !fs::exists(fs::status(path, error))) {
    // A share that is not mounted: the folder is meant to number from a database.
    throw refused(std::string(kNumbersConfigFileName) + " is a link to '" +
                  fs::read_symlink(path, error).string() +
                  "', which leads nowhere (is the share it is on not mounted?), so this folder's numbers "
                  "cannot be taken from the shared database");
  }
  std::optional<std::vector<IniEntry>> entries;
  try {
    entries = read_ini_file(path);
  } catch (const IniError& failure) {
    throw refused(failure.what());
  }
  // The file was seen a moment ago, so its absence now is refused and not taken as folder mode.
  if (!entries)
    throw refused("Cannot read " + std::string(kNumbersConfigFileName) + ": it vanished while read");
  return database_in_numbers_file(*entries);
}

}  // namespace labrivo
