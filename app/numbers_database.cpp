#include "app/numbers_database.hpp"

#include <algorithm>
#include <map>

#include "app/database_schema.hpp"
#include "app/issued_numbers.hpp"
#include "app/settings.hpp"

namespace labrivo {

namespace fs = std::filesystem;

namespace {

constexpr long long kNumbersInAll = 1'000'000;  // 000000 to 999999
// Ranges listed by name in a refused import; the rest are counted.
constexpr std::size_t kOverlapsNamed = 20;

// Six digits, as labels carry them.
std::string six(long long number) { return increment_code("0", number); }

std::string text(long long number) { return std::to_string(number); }

const char* kind_name(LedgerKind kind) { return kind == LedgerKind::issued ? "issued" : "reprint"; }

}  // namespace

NumbersDatabase::NumbersDatabase(const DatabaseSettings& settings, DatabaseAccess access)
    : connection_(settings.conninfo, settings.timeouts) {
  check_database_ready(connection_, access);
}

long long NumbersDatabase::next_free(const std::string& letter_code) {
  return connection_
      .run(
          "SELECT greatest("
          " (SELECT next_free FROM labrivo.next_numbers WHERE letter_code = $1),"
          " (SELECT max(last_number) + 1 FROM labrivo.ranges WHERE letter_code = $1 AND kind = 'issued'),"
          " 0)",
          {letter_code})
      .number(0, 0);
}

NumbersDatabase::Reservation NumbersDatabase::reserve(const std::string& letter_code, long long count,
                                                      long long at_least, const RangeOwner& owner,
                                                      const FileNaming& file) {
  // One statement, so one round trip and one transaction. Inserting or
  // updating the letter code's row in next_numbers locks it: concurrent
  // reservations of one letter code wait for each other, and each then
  // continues from the number the one before it left. The highest issued
  // number counts too, so that ranges written by any other client are skipped.
  // The commit waits for the server's disk whatever the server, database or
  // role sets: a reservation lost in a crash would give its numbers out again.
  const std::string sql =
      "WITH synchronous AS (SELECT set_config('synchronous_commit', 'on', true) AS kept), taken AS ("
      " INSERT INTO labrivo.next_numbers AS n (letter_code, next_free)"
      " VALUES ($1, greatest($2::integer, (SELECT coalesce(max(last_number) + 1, 0) FROM labrivo.ranges"
      "  WHERE letter_code = $1 AND kind = 'issued')) + $3::integer)"
      " ON CONFLICT (letter_code) DO UPDATE SET next_free = greatest(n.next_free, $2::integer,"
      "  (SELECT coalesce(max(last_number) + 1, 0) FROM labrivo.ranges WHERE letter_code = $1"
      "  AND kind = 'issued')) + $3::integer"
      " RETURNING n.next_free - $3::integer AS first_number)"
      " INSERT INTO labrivo.ranges (letter_code, first_number, last_number, kind, state, user_name, host, "
      "folder,"
      " file_name) SELECT $1, first_number, first_number + $3::integer - 1, 'issued', 'reserved', $4, $5, $6,"
      " $7 || lpad(first_number::text, 6, '0') || '-' || lpad((first_number + $3::integer - 1)::text, 6, '0')"
      " || $8 FROM taken, synchronous RETURNING id, first_number";
  try {
    const QueryResult taken = connection_.run(sql, {letter_code, text(at_least), text(count), owner.user,
                                                    owner.host, owner.folder, file.prefix, file.suffix});
    return {taken.number(0, 0), taken.number(0, 1)};
  } catch (const StatementRefused& refused) {
    if (refused.sqlstate() != "23514") throw;  // check_violation: past 999999
  }
  throw DatabaseError("The numbers " + description() + " has no " + std::to_string(count) +
                      " label numbers of " + letter_code + " left after " + letter_code +
                      six(std::max(next_free(letter_code), at_least) - 1) + " (the last is " + letter_code +
                      "999999).");
}

long long NumbersDatabase::reserve_reprint(const std::string& letter_code, long long first, long long last,
                                           const RangeOwner& owner, const std::string& file) {
  return connection_
      .run(
          "WITH synchronous AS (SELECT set_config('synchronous_commit', 'on', true) AS kept)"
          " INSERT INTO labrivo.ranges (letter_code, first_number, last_number, kind, state, user_name, host,"
          " folder, file_name) SELECT $1, $2, $3, 'reprint', 'reserved', $4, $5, $6, $7 FROM synchronous"
          " RETURNING id",
          {letter_code, text(first), text(last), owner.user, owner.host, owner.folder, file})
      .number(0, 0);
}

void NumbersDatabase::mark_saved(long long id) {
  // Without waiting for the server's disk: a mark lost in a server crash only
  // leaves the range reserved (never issued again), and the folder's next run
  // finds its sheet and marks it. A reservation, by contrast, waits.
  connection_.run(
      "WITH asynchronous AS (SELECT set_config('synchronous_commit', 'off', true))"
      " UPDATE labrivo.ranges SET state = 'saved', saved_at = now() FROM asynchronous WHERE id = $1",
      {text(id)});
}

void NumbersDatabase::mark_found_sheets_saved(const RangeOwner& owner) {
  const QueryResult reserved = connection_.run(
      "SELECT id, file_name FROM labrivo.ranges WHERE state = 'reserved' AND host = $1 AND folder = $2",
      {owner.host, owner.folder});
  for (int row = 0; row < reserved.rows(); ++row) {
    const std::string file = reserved.text(row, 1);
    std::error_code ignored;
    if (!file.empty() && fs::is_regular_file(fs::path(owner.folder) / file, ignored))
      mark_saved(reserved.number(row, 0));
  }
}

std::optional<long long> NumbersDatabase::first_never_issued(const std::string& letter_code, long long first,
                                                             long long last) {
  const QueryResult gaps = connection_.run(
      "SELECT lower(gap) FROM unnest(int4multirange(int4range($2::integer, $3::integer, '[]')) -"
      " coalesce((SELECT range_agg(numbers) FROM labrivo.ranges WHERE letter_code = $1 AND kind = 'issued'),"
      " '{}'::int4multirange)) AS gap ORDER BY 1 LIMIT 1",
      {letter_code, text(first), text(last)});
  if (gaps.rows() == 0) return std::nullopt;
  return gaps.number(0, 0);
}

std::vector<DatabaseRange> NumbersDatabase::reserved_not_printed() {
  const QueryResult rows = connection_.run(
      "SELECT r.id, r.letter_code, r.first_number, r.last_number, r.user_name, r.host, r.folder, r.file_name,"
      " to_char(r.reserved_at AT TIME ZONE 'UTC', 'YYYY-MM-DD\"T\"HH24:MI:SS\"Z\"')"
      " FROM labrivo.ranges r WHERE r.kind = 'issued' AND r.state = 'reserved' AND NOT r.numbers <@"
      " coalesce((SELECT range_agg(p.numbers) FROM labrivo.ranges p WHERE p.letter_code = r.letter_code"
      " AND p.kind = 'reprint' AND p.state = 'saved'), '{}'::int4multirange)"
      " ORDER BY r.letter_code, r.first_number");
  std::vector<DatabaseRange> ranges;
  for (int row = 0; row < rows.rows(); ++row) {
    ranges.push_back({rows.number(row, 0), rows.text(row, 1), rows.number(row, 2), rows.number(row, 3),
                      rows.text(row, 4), rows.text(row, 5), rows.text(row, 6), rows.text(row, 7),
                      rows.text(row, 8)});
  }
  return ranges;
}

std::vector<std::pair<std::string, long long>> NumbersDatabase::next_free_numbers() {
  const QueryResult rows = connection_.run(
      "SELECT letter_code, greatest(max(next_free), max(after)) FROM ("
      " SELECT letter_code, next_free, 0 AS after FROM labrivo.next_numbers UNION ALL"
      " SELECT letter_code, 0, max(last_number) + 1 FROM labrivo.ranges WHERE kind = 'issued'"
      " GROUP BY letter_code) AS codes GROUP BY letter_code ORDER BY letter_code");
  std::vector<std::pair<std::string, long long>> codes;
  for (int row = 0; row < rows.rows(); ++row) codes.emplace_back(rows.text(row, 0), rows.number(row, 1));
  return codes;
}

int NumbersDatabase::import_ledger(const std::vector<LedgerEntry>& entries, const std::string& folder) {
  Transaction transaction(connection_);
  // The numbers it moves over must outlive a server crash, as a reservation's do.
  connection_.run("SET LOCAL synchronous_commit = on");
  // Reservations wait until the import is done: what it checks stays true.
  connection_.run("LOCK TABLE labrivo.ranges, labrivo.next_numbers IN SHARE ROW EXCLUSIVE MODE");
  std::vector<std::string> overlaps;
  std::vector<const LedgerEntry*> issued;
  for (const LedgerEntry& entry : entries) {
    if (entry.kind != LedgerKind::issued) continue;
    issued.push_back(&entry);
    const std::string code = label_letter_code(entry.letter_code);
    const QueryResult held = connection_.run(
        "SELECT first_number, last_number, host, folder, file_name FROM labrivo.ranges"
        " WHERE letter_code = $1 AND kind = 'issued' AND numbers && int4range($2::integer, $3::integer, '[]')"
        " ORDER BY first_number",
        {code, entry.first, entry.last});
    for (int row = 0; row < held.rows(); ++row) {
      overlaps.push_back(code + entry.first + "-" + entry.last + " (" + entry.file + ") overlaps " + code +
                         six(held.number(row, 0)) + "-" + six(held.number(row, 1)) + " in the database (" +
                         held.text(row, 4) + ", " + held.text(row, 2) + ":" + held.text(row, 3) + ")");
    }
  }
  // Two lines of the ledger itself that share numbers.
  std::sort(issued.begin(), issued.end(), [](const LedgerEntry* a, const LedgerEntry* b) {
    return std::pair(label_letter_code(a->letter_code), a->first) <
           std::pair(label_letter_code(b->letter_code), b->first);
  });
  for (std::size_t k = 1; k < issued.size(); ++k) {
    const LedgerEntry& before = *issued[k - 1];
    const LedgerEntry& entry = *issued[k];
    if (label_letter_code(before.letter_code) == label_letter_code(entry.letter_code) &&
        entry.first <= before.last) {
      const std::string code = label_letter_code(entry.letter_code);
      overlaps.push_back(code + entry.first + "-" + entry.last + " (" + entry.file + ") overlaps " + code +
                         before.first + "-" + before.last + " (" + before.file + ") in the same ledger");
    }
  }
  if (!overlaps.empty()) {
    std::string message = "The ledger was not imported into the numbers " + description() + ": " +
                          std::to_string(overlaps.size()) +
                          " of its issued ranges overlap numbers already issued:";
    for (std::size_t k = 0; k < overlaps.size() && k < kOverlapsNamed; ++k) message += "\n  " + overlaps[k];
    if (overlaps.size() > kOverlapsNamed)
      message += "\n  and " + std::to_string(overlaps.size() - kOverlapsNamed) + " more";
    throw ImportRefused(message);
  }
  std::map<std::string, long long> next;
  for (const LedgerEntry& entry : entries) {
    const std::string code = label_letter_code(entry.letter_code);
    connection_.run(
        "INSERT INTO labrivo.ranges (letter_code, first_number, last_number, kind, state, user_name, host,"
        " folder, file_name, reserved_at, saved_at) VALUES ($1, $2, $3, $4, 'saved', $5, $6, $7, $8, $9, $9)",
        {code, entry.first, entry.last, kind_name(entry.kind), entry.user, entry.host, folder, entry.file,
         entry.time});
    if (entry.kind == LedgerKind::issued) next[code] = std::max(next[code], std::stoll(entry.last) + 1);
  }
  for (const auto& [code, after] : next) {
    connection_.run(
        "INSERT INTO labrivo.next_numbers (letter_code, next_free) VALUES ($1, $2) ON CONFLICT (letter_code)"
        " DO UPDATE SET next_free = greatest(labrivo.next_numbers.next_free, excluded.next_free)",
        {code, text(after)});
  }
  transaction.commit();
  return static_cast<int>(entries.size());
}

}  // namespace labrivo
