#include "app/numbers_commands.hpp"

#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>

#include "app/count_of.hpp"
#include "app/database_schema.hpp"
#include "app/ledger.hpp"
#include "app/numbers_database.hpp"
#include "app/numbers_source.hpp"
#include "app/settings.hpp"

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
    if (!settings) {
      out << "Label numbers come from this folder: " << kLedgerFileName << " and conf.ini.\n";
      return 0;
    }
    // Reading rights are enough to look.
    NumbersDatabase database(*settings, DatabaseAccess::read);
    out << "Label numbers come from the " << database.description() << ".\n";
    out << "Next free numbers:";
    const auto codes = database.next_free_numbers();
    if (codes.empty()) out << " none issued yet";
    out << "\n";
    for (const auto& [code, next] : codes)
      out << "  " << code << (next > 999999 ? "(none left)" : six(next)) << "\n";
    const auto ranges = database.reserved_not_printed();
    out << "Reserved, not printed:" << (ranges.empty() ? " none" : "") << "\n";
    for (const DatabaseRange& range : ranges) {
      out << "  " << range.letter_code << six(range.first) << "-" << six(range.last) << "  reserved "
          << range.reserved_at << " by " << range.user << " on " << range.host << " in " << range.folder
          << "\n";
    }
    if (!ranges.empty())
      out << "Make them with labrivo --reprint FIRST-LAST --code CODE; their numbers are never issued "
             "again.\n";
    return 0;
  });
}

int import_ledger_command(const std::string& file, std::ostream& out, std::ostream& err) {
  return reporting_failures(err, [&] {
    const DatabaseSettings settings = required_database();
    std::ifstream in(file, std::ios::binary);
    if (!in) throw RunRefused("Cannot read the ledger '" + file + "'.");
    const std::string content{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const std::vector<LedgerEntry> entries = parse_ledger(content, file);
    NumbersDatabase database(settings);
    const fs::path folder = fs::weakly_canonical(fs::absolute(fs::path(file))).parent_path();
    const int imported = database.import_ledger(entries, folder.string());
    out << "labrivo: " << count_of(imported, "range", "ranges") << " of " << file
        << " imported into the numbers " << database.description() << std::endl;
    return 0;
  });
}

}  // namespace labrivo
