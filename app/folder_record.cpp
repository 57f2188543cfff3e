/*
 * Collects what a folder shows as issued into one FolderRecord: ledger lines, sheets those lines
 * leave uncovered, and the next number stored in the settings file. The ledger is read first
 * because each sheet found in the directory is checked against it. Sheets that fail the check
 * become ledger-style entries, so a caller can treat both lists alike. Nothing is written here,
 * and a settings file that is present but unusable ends the reading with an exception instead of a
 * partial record.
 */
#include "app/folder_record.hpp"

#include <sys/stat.h>

#include <system_error>

#include "app/issued_numbers.hpp"
#include "app/label_number.hpp"
#include "app/run_identity.hpp"
#include "app/settings.hpp"
#include "app/whole_number.hpp"

namespace labrivo {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kSheetSuffix = " barcodes.png";
constexpr std::size_t kNumbersPart = 13;  // "000001-000052"

std::string six(long long number) { return increment_code("0", number); }

// The letter code a sheet's name starts with, when it is a sheet's name.
std::optional<std::string> sheet_letter_code(const std::string& name) {
  // The length test has to come first: the sizes are unsigned, so the subtraction below would wrap
  // on a shorter name.
  if (!name.ends_with(kSheetSuffix) || name.size() < kSheetSuffix.size() + kNumbersPart) return std::nullopt;
  const std::string code = name.substr(0, name.size() - kSheetSuffix.size() - kNumbersPart);
  if (!is_letter_code(code)) return std::nullopt;
  return code;
}

bool ledger_holds(const std::vector<LedgerEntry>& ledger, const std::string& code,
                  const NumberRange& numbers) {
  // Walk up from the sheet's first number through the issued lines that cover it.
  long long number = numbers.first;
  for (bool moved = true; moved && number <= numbers.last;) {
    moved = false;
    for (const LedgerEntry& entry : ledger) {
      if (entry.kind != LedgerKind::issued || label_letter_code(entry.letter_code) != code) continue;
      if (std::stoll(entry.first) <= number && number <= std::stoll(entry.last)) {
        number = std::stoll(entry.last) + 1;
        moved = true;
      }
    }
  }
  return number > numbers.last;
}

// When the file was last written, as the ledger writes times.
std::string file_time(const fs::path& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return utc_timestamp();
  return utc_timestamp(std::chrono::system_clock::from_time_t(info.st_mtime));
}

}  // namespace

FolderRecord read_folder_record(const fs::path& ledger) {
  FolderRecord record;
  // Made absolute first, since a bare file name has no parent path to list. Resolving links makes
  // this the folder where the ledger file really lies.
  record.folder = fs::weakly_canonical(fs::absolute(ledger)).parent_path();
  record.ledger = read_ledger_file(ledger);

  for (const auto& item : fs::directory_iterator(record.folder)) {
    const std::string name = item.path().filename().string();
    const auto code = sheet_letter_code(name);
    if (!code || !item.is_regular_file()) continue;
    const auto numbers = sheet_file_numbers(name, *code);
    const std::string upper = label_letter_code(*code);
    // The ledger comparison uses the upper-case code, so a sheet named in lower case still matches
    // its lines.
    if (!numbers || ledger_holds(record.ledger, upper, *numbers)) continue;
    record.unrecorded_sheets.push_back(LedgerEntry{file_time(item.path()), user_name(), host_name(), upper,
                                                   six(numbers->first), six(numbers->last), name,
                                                   LedgerKind::issued, ""});
  }

  std::error_code error;
  const fs::path settings = record.folder / kSettingsFileName;
  // symlink_status does not follow links, so a dangling link counts as present and is refused
  // below, while a folder with no settings file simply leaves stored_next empty.
  if (fs::symlink_status(settings, error).type() != fs::file_type::not_found) {
    if (!fs::is_regular_file(settings, error)) {
      throw RunRefused(
          std::string(kSettingsFileName) + " in '" + record.folder.string() +
          "' is not a file that can be read (a link that leads nowhere?), so the next free number "
          "it stores cannot be moved into the database. Nothing was imported.");
    }
    const Settings stored = read_settings(record.folder);  // refuses a letter code that is not one
    try {
      record.stored_next[label_letter_code(stored.letter_code)] =
          read_whole_number(stored.number, "Label number", kNumbersInAll);
    } catch (const std::exception& error) {
      throw RunRefused(std::string(kSettingsFileName) + " in '" + record.folder.string() +
                       "' stores a next free number that does not read (" + error.what() +
                       "), so it cannot be moved into the database; correct it first. Nothing was imported.");
    }
  }
  return record;
}

}  // namespace labrivo
