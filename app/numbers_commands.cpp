/*
 * Runs the numbers database's commands: it gathers the configuration and the folder's record,
 * leaves the SQL to NumbersDatabase and init_database, and prints the result. Each command body is
 * a lambda handed to reporting_failures, which turns an exception into a message and an exit
 * status. Preparing a database and importing insist on a configured connection through
 * required_database, while the listing also answers in folder mode. The import needs its order of
 * steps: lock the folder, read its record, write the database, and only then report.
 */
#include "app/numbers_commands.hpp"

#include <algorithm>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>

#include "app/count_of.hpp"
#include "app/database_schema.hpp"
#include "app/folder_record.hpp"
#include "app/issued_numbers.hpp"
#include "app/ledger.hpp"
#include "app/numbers_database.hpp"
#include "app/numbers_source.hpp"
#include "app/run_lock.hpp"
#include "app/settings.hpp"
#include "core/shown_text.hpp"

namespace labrivo {

namespace fs = std::filesystem;

namespace {

// Six digits, as labels carry them.
std::string six(long long number) { return increment_code("0", number); }

// The configured connection string, or a refusal: these commands have nothing
// to do in folder mode.
DatabaseSettings required_database(const fs::path& folder = ".") {
  const auto settings = configured_database(folder);
  if (!settings) {
    throw RunRefused(std::string("No numbers database is configured: put database=CONNECTION in ") +
                     kNumbersConfigFileName + " or set " + kDatabaseVariable + ".");
  }
  return *settings;
}

// Passes on the status that work returns; an exception derived from std::exception becomes one
// line on err and status 1. Text already written to out stays there, so a listing that fails
// halfway is partly printed.
template <typename Work>
int reporting_failures(std::ostream& err, Work work) {
  try {
    return work();
  } catch (const std::exception& error) {
    err << "labrivo: " << error.what() << std::endl;
    return 1;
  }
}

}  // namespace

int init_database_command(std::ostream& out, std::ostream& err) {
  return reporting_failures(err, [&] {
    const DatabaseSettings settings = required_database();
    // A bare connection, because the constructor of NumbersDatabase calls check_database_ready,
    // and this command is what makes a database ready.
    DatabaseConnection connection(settings.conninfo, settings.timeouts);
    const int version = init_database(connection);
    out << "labrivo: the numbers " << connection.description() << " is ready (schema version " << version
        << ")" << std::endl;
    return 0;
  });
}

int numbers_command(std::ostream& out, std::ostream& err) {
  return reporting_failures(err, [&] {
    const auto settings = configured_database(".");
    // Folder mode is a normal answer here and ends with status 0; the other commands refuse it.
    if (!settings) {
      out << "Label numbers come from this folder: " << kLedgerFileName << " and conf.ini.\n";
      return 0;
    }
    // Reading rights are enough to look.
    NumbersDatabase database(*settings, DatabaseAccess::read);
    out << "Label numbers come from the " << database.description() << ".\n";
    out << "Next free numbers:";
    // Once 999999 is issued the next number is 1000000, which has no six-digit form, so that code
    // is shown as "(none left)".
    const auto codes = database.next_free_numbers();
    if (codes.empty()) out << " none issued yet";
    out << "\n";
    // What the database holds is shown escaped: any client may have written it.
    for (const auto& [code, next] : codes)
      out << "  " << zebrant::shown_text(code) << (next > 999999 ? "(none left)" : six(next)) << "\n";
    const auto ranges = database.reserved_not_printed();
    out << "Reserved, not printed:" << (ranges.empty() ? " none" : "") << "\n";
    for (const DatabaseRange& range : ranges) {
      out << "  " << zebrant::shown_text(range.letter_code) << six(range.first) << "-" << six(range.last)
          << "  reserved " << range.reserved_at << " by " << zebrant::shown_text(range.user) << " on "
          << zebrant::shown_text(range.host) << " in " << zebrant::shown_text(range.folder) << "\n";
    }
    // A saved reprint that covers a range takes it off this list, so following the advice clears
    // it.
    if (!ranges.empty())
      out << "Make them with labrivo --reprint FIRST-LAST --code CODE; their numbers are never issued "
             "again.\n";
    return 0;
  });
}

int import_ledger_command(const std::string& file, std::ostream& out, std::ostream& err) {
  return reporting_failures(err, [&] {
    const DatabaseSettings settings = required_database();
    std::error_code error;
    // With the error_code overload a path that cannot be examined counts as no folder instead of
    // throwing here; the steps below deal with it.
    if (fs::is_directory(file, error)) {
      throw RunRefused("Cannot read the ledger '" + file +
                       "': it is a folder, not a file. Nothing was imported.");
    }
    // Made absolute first, since a bare file name has an empty parent path. Links are resolved, so
    // the lock is taken in the folder where the file really lies.
    const fs::path folder = fs::weakly_canonical(fs::absolute(fs::path(file))).parent_path();
    // No run may add to the folder's record while it is moved over; a run
    // holding the lock is named.
    const RunLock lock(folder);
    // Read only once the lock is held, which lasts until the lambda returns: a sheet saved between
    // reading and importing would be missing from the database. A record that cannot be read ends
    // the command before any connection is made.
    const FolderRecord record = read_folder_record(file);
    NumbersDatabase database(settings);
    database.import_folder(record);
    // Counts the ledger's own records; sheets the ledger does not list are reported one by one
    // below.
    out << "labrivo: " << count_of(static_cast<long long>(record.ledger.size()), "range", "ranges") << " of "
        << file << " imported into the numbers " << database.description() << std::endl;
    for (const LedgerEntry& sheet : record.unrecorded_sheets) {
      out << "labrivo: the sheet '" << zebrant::shown_text(sheet.file)
          << "' holds numbers the ledger does not list; they are imported as issued" << std::endl;
    }
    // conf.ini's number counts where it lies past every imported range.
    for (const auto& [code, stored] : record.stored_next) {
      // One past the highest issued number of this code, or 0 when the record has none; reprints
      // take no new numbers and are passed over. With a last range ending at 000052 this is 53, so
      // a stored 100 is reported and a stored 53 is not.
      long long after = 0;
      for (const auto* entries : {&record.ledger, &record.unrecorded_sheets}) {
        for (const LedgerEntry& entry : *entries) {
          if (entry.kind == LedgerKind::issued && label_letter_code(entry.letter_code) == code)
            after = std::max(after, std::stoll(entry.last) + 1);
        }
      }
      if (stored > after) {
        out << "labrivo: " << kSettingsFileName << " stores " << code << six(stored)
            << " as the next free number; the database issues " << code << " numbers from there on"
            << std::endl;
      }
    }
    return 0;
  });
}

}  // namespace labrivo
