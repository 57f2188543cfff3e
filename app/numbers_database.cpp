/*
 * Keeps label numbers in two PostgreSQL tables: labrivo.ranges has a row for each range with its
 * kind and state, and labrivo.next_numbers a counter for each letter code. The next number is the
 * larger of the counter and one past the highest issued range, so both tables must be consulted. A
 * reservation enters its range as reserved and returns an id, with which mark_saved later closes
 * it; mark_found_sheets_saved does the same for sheets found in the folder. Imported ranges enter
 * as saved, and their import spans several statements in one explicit transaction.
 */
#include "app/numbers_database.hpp"

#include <algorithm>
#include <map>

#include "app/database_schema.hpp"
#include "app/issued_numbers.hpp"
#include "app/settings.hpp"
#include "core/shown_text.hpp"

namespace labrivo {

namespace fs = std::filesystem;

namespace {

// Six digits, as labels carry them.
std::string six(long long number) { return increment_code("0", number); }

// Plain decimal for statement parameters, without the leading zeros that six() gives to numbers
// people read.
std::string text(long long number) { return std::to_string(number); }

// The words stored in the kind column; the queries below compare with the same spellings.
const char* kind_name(LedgerKind kind) { return kind == LedgerKind::issued ? "issued" : "reprint"; }

// An import's statements get a second more for each this many ranges.
constexpr std::size_t kRangesPerExtraSecond = 1000;

// A text array as PostgreSQL reads it: {"a","b"}, each element quoted, its
// quotes and backslashes escaped. One statement takes a whole ledger.
std::string array_literal(const std::vector<std::string>& values) {
  // No values give {}, an empty array, from which unnest makes no rows. Quoting every element
  // keeps commas, braces and the word NULL plain text.
  std::string literal = "{";
  for (const std::string& value : values) {
    // Anything beyond the opening brace means an element came before; even an empty one has left
    // its two quotes.
    if (literal.size() > 1) literal += ',';
    literal += '"';
    for (char c : value) {
      if (c == '"' || c == '\\') literal += '\\';
      literal += c;
    }
    literal += '"';
  }
  return literal + "}";
}

}  // namespace

// The check runs before any method can be called, and a throw from it closes construction, so no
// object exists for a database that fails it. The access tells the check what the caller intends,
// as with the listing that only reads.
NumbersDatabase::NumbersDatabase(const DatabaseSettings& settings, DatabaseAccess access)
    : connection_(settings.conninfo, settings.timeouts) {
  check_database_ready(connection_, access);
}

// Only looks: nothing is locked, so another client may take the number before the caller acts on
// it, and reserve works it out afresh. PostgreSQL's greatest ignores NULL, so a code with neither
// a counter nor ranges gives 0. A counter of 40 with issued numbers up to 52 gives 53.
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

// Takes count consecutive numbers from the largest of the counter, at_least and one past the
// highest issued number. With a counter of 53, nothing higher and a count of 52, the counter
// becomes 105, the range is 53 to 104, and the file name gets 000053-000104 between prefix and
// suffix. The counter and the range are stored together or not at all.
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
  // The final SELECT reads from "synchronous" because PostgreSQL does not evaluate a SELECT in
  // WITH that nothing refers to. The third argument of set_config, true, limits the setting to
  // this transaction.
  try {
    const QueryResult taken = connection_.run(sql, {letter_code, text(at_least), text(count), owner.user,
                                                    owner.host, owner.folder, file.prefix, file.suffix});
    return {taken.number(0, 0), taken.number(0, 1)};
  } catch (const StatementRefused& refused) {
    // Other refusals go on to the caller unchanged. After a check violation the whole statement is
    // undone, counter included, and control falls through to the message below.
    if (refused.sqlstate() != "23514") throw;  // check_violation: past 999999
  }
  // With next free number 999990 and a count of 52 the range would end at 1000041, so the message
  // says that 52 are not left after 999989. A count of up to ten would still fit. When at_least
  // lies higher than the next free number, the message starts from there.
  throw DatabaseError("The numbers " + description() + " has no " + std::to_string(count) +
                      " label numbers of " + letter_code + " left after " + letter_code +
                      six(std::max(next_free(letter_code), at_least) - 1) + " (the last is " + letter_code +
                      "999999).");
}

// Leaves the counter alone, and the queries for the next number look at issued ranges only, so a
// reprint never moves it. Whether the numbers were ever issued is not checked here;
// first_never_issued and first_not_held answer that. The id returned is the one mark_saved takes.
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

// Serves issued ranges and reprints alike. An id without a row updates nothing.
void NumbersDatabase::mark_saved(long long id) {
  // Without waiting for the server's disk: a mark lost in a server crash only
  // leaves the range reserved (never issued again), and the folder's next run
  // finds its sheet and marks it. A reservation, by contrast, waits.
  connection_.run(
      "WITH asynchronous AS (SELECT set_config('synchronous_commit', 'off', true))"
      " UPDATE labrivo.ranges SET state = 'saved', saved_at = now() FROM asynchronous WHERE id = $1",
      {text(id)});
}

// Catches up on ranges whose sheet was written but whose mark did not arrive. Host and folder must
// both match, since the same path on another computer is another folder.
void NumbersDatabase::mark_found_sheets_saved(const RangeOwner& owner) {
  const QueryResult reserved = connection_.run(
      "SELECT id, file_name FROM labrivo.ranges WHERE state = 'reserved' AND host = $1 AND folder = $2",
      {owner.host, owner.folder});
  for (int row = 0; row < reserved.rows(); ++row) {
    const std::string file = reserved.text(row, 1);
    std::error_code ignored;
    // A file that cannot be examined counts as absent: its range stays reserved and is looked at
    // again on the next call.
    if (!file.empty() && fs::is_regular_file(fs::path(owner.folder) / file, ignored))
      mark_saved(reserved.number(row, 0));
  }
}

std::optional<long long> NumbersDatabase::first_never_issued(const std::string& letter_code, long long first,
                                                             long long last) {
  // Subtracts the issued ranges from first to last, both ends included, and takes the lowest
  // number left. With 0-51 and 60-99 issued, asking for 40-70 leaves 52-59 and gives 52. The
  // coalesce matters for a code with no issued ranges: range_agg then gives NULL, the difference
  // would be NULL without rows, and every number would pass as issued.
  const QueryResult gaps = connection_.run(
      "SELECT lower(gap) FROM unnest(int4multirange(int4range($2::integer, $3::integer, '[]')) -"
      " coalesce((SELECT range_agg(numbers) FROM labrivo.ranges WHERE letter_code = $1 AND kind = 'issued'),"
      " '{}'::int4multirange)) AS gap ORDER BY 1 LIMIT 1",
      {letter_code, text(first), text(last)});
  if (gaps.rows() == 0) return std::nullopt;
  return gaps.number(0, 0);
}

std::optional<NumberRange> NumbersDatabase::first_not_held(const std::string& letter_code,
                                                           const std::vector<NumberRange>& ranges) {
  // Nothing asked means nothing missing; the aggregate over no ranges would be NULL.
  if (ranges.empty()) return std::nullopt;
  std::vector<std::string> firsts, lasts;
  for (const NumberRange& range : ranges) {
    firsts.push_back(text(range.first));
    lasts.push_back(text(range.last));
  }
  // The given ranges are merged before the issued ones are taken away, so a gap can run across
  // several of them: 1-10 and 11-20, with none issued, give 1-20. PostgreSQL keeps integer ranges
  // with the upper end excluded, so a gap of 52-59 has the upper bound 60, hence the minus one.
  const QueryResult gaps = connection_.run(
      "SELECT lower(gap), upper(gap) - 1 FROM unnest("
      " (SELECT range_agg(int4range(f, l, '[]')) FROM unnest($2::integer[], $3::integer[]) AS given(f, l)) -"
      " coalesce((SELECT range_agg(numbers) FROM labrivo.ranges WHERE letter_code = $1 AND kind = 'issued'),"
      " '{}'::int4multirange)) AS gap ORDER BY 1 LIMIT 1",
      {letter_code, array_literal(firsts), array_literal(lasts)});
  if (gaps.rows() == 0) return std::nullopt;
  return NumberRange{gaps.number(0, 0), gaps.number(0, 1)};
}

// A reserved range drops out once the saved reprints of its code cover all of it, whoever made
// them. For 1-52, reprints of 1-26 and 27-52 do so together, while one of them alone leaves the
// whole range listed. Without the coalesce a code with no reprints would compare with NULL and its
// ranges would vanish from the list.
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
    // Filled by position: the select list, these column numbers and the member order of
    // DatabaseRange must change together.
    ranges.push_back({rows.number(row, 0), rows.text(row, 1), rows.number(row, 2), rows.number(row, 3),
                      rows.text(row, 4), rows.text(row, 5), rows.text(row, 6), rows.text(row, 7),
                      rows.text(row, 8)});
  }
  return ranges;
}

// The rule of next_free for every code at once. Each table supplies 0 for the value it lacks, so a
// code known only from its ranges, or only from its counter, is listed too.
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

// Nothing is kept unless the commit at the end is reached. Overlaps are gathered in full before
// the import is refused, so one message names them all.
void NumbersDatabase::import_folder(const FolderRecord& record) {
  // Pointers into the record, which must stay unmoved until the end: from_ledger below compares
  // their addresses.
  std::vector<const LedgerEntry*> ranges;
  for (const LedgerEntry& entry : record.ledger) ranges.push_back(&entry);
  for (const LedgerEntry& entry : record.unrecorded_sheets) ranges.push_back(&entry);
  // Only issued ranges can clash or move a counter; reprints repeat numbers on purpose and are
  // merely stored.
  std::vector<const LedgerEntry*> issued;
  for (const LedgerEntry* entry : ranges) {
    if (entry->kind == LedgerKind::issued) issued.push_back(entry);
  }

  // A whole folder goes in a few statements: each may take a second more for
  // every thousand ranges (100,000 lines: 100 s more) than a page's statement.
  connection_.allow_statement_seconds(std::min<int>(
      kMostTimeoutSeconds,
      connection_.timeouts().statement_seconds + static_cast<int>(ranges.size() / kRangesPerExtraSecond)));
  // Must come before the next two statements: SET LOCAL and a table lock last only as long as the
  // transaction around them.
  Transaction transaction(connection_);
  // The numbers it moves over must outlive a server crash, as a reservation's do.
  connection_.run("SET LOCAL synchronous_commit = on");
  // Reservations wait until the import is done: what it checks stays true.
  connection_.run("LOCK TABLE labrivo.ranges, labrivo.next_numbers IN SHARE ROW EXCLUSIVE MODE");
  std::vector<std::string> overlaps;
  // Every issued range against the database, in one statement.
  const auto column = [&](const std::vector<const LedgerEntry*>& of, auto field) {
    // One array for each field, in the order of the entries, so that unnest puts the values of one
    // entry back into one row.
    std::vector<std::string> values;
    for (const LedgerEntry* entry : of) values.push_back(field(*entry));
    return array_literal(values);
  };
  // The ledger's letter codes are compared and stored in this one form, so ranges and counters
  // agree on the spelling.
  const auto code_of = [](const LedgerEntry& entry) { return label_letter_code(entry.letter_code); };
  const auto first_of = [](const LedgerEntry& entry) { return entry.first; };
  const auto last_of = [](const LedgerEntry& entry) { return entry.last; };
  // Each pair of an imported and a stored range gives a row, so one range may be named several
  // times. OFFSET 0 keeps PostgreSQL from flattening the subquery into an ordinary join.
  const QueryResult held = connection_.run(
      // Per range one probe of the exclusion constraint's index (a join on the
      // letter code alone would pair every range with every other).
      "SELECT l.item, r.first_number, r.last_number, r.host, r.folder, r.file_name"
      " FROM unnest($1::text[], $2::integer[], $3::integer[]) WITH ORDINALITY AS l(code, first, last, item)"
      " CROSS JOIN LATERAL (SELECT * FROM labrivo.ranges r WHERE r.letter_code = l.code AND r.kind = 'issued'"
      " AND r.numbers && int4range(l.first, l.last, '[]') OFFSET 0) AS r ORDER BY l.item, r.first_number",
      {column(issued, code_of), column(issued, first_of), column(issued, last_of)});
  for (int row = 0; row < held.rows(); ++row) {
    // WITH ORDINALITY counts from 1 and the vector from 0: item 1 is issued[0]. This holds only
    // while the arrays above are built from the same unsorted vector.
    const LedgerEntry& entry = *issued[static_cast<std::size_t>(held.number(row, 0) - 1)];
    const std::string code = code_of(entry);
    overlaps.push_back(code + entry.first + "-" + entry.last + " (" + zebrant::shown_text(entry.file) +
                       ") overlaps " + code + six(held.number(row, 1)) + "-" + six(held.number(row, 2)) +
                       " in the database (" + zebrant::shown_text(held.text(row, 5)) + ", " +
                       zebrant::shown_text(held.text(row, 3)) + ":" + zebrant::shown_text(held.text(row, 4)) +
                       ")");
  }
  // Ranges of the folder itself that share numbers: each against the one
  // reaching furthest before it, so that none behind a long range is missed.
  std::vector<const LedgerEntry*> sorted = issued;
  // The numbers are compared as text, which works because they have six digits with leading zeros:
  // 000099 comes before 000100.
  std::sort(sorted.begin(), sorted.end(), [&](const LedgerEntry* a, const LedgerEntry* b) {
    return std::pair(code_of(*a), a->first) < std::pair(code_of(*b), b->first);
  });
  // Tells by address which of the record's two lists an entry belongs to, so the message can say
  // whether both ranges stand in the ledger.
  const auto from_ledger = [&](const LedgerEntry* entry) {
    return record.ledger.data() <= entry && entry < record.ledger.data() + record.ledger.size();
  };
  const LedgerEntry* reach = nullptr;
  for (const LedgerEntry* entry : sorted) {
    // Sharing a single number is enough: after a range ending at 000052, one starting there
    // overlaps and one starting at 000053 does not.
    if (reach && code_of(*reach) == code_of(*entry) && entry->first <= reach->last) {
      const std::string code = code_of(*entry);
      overlaps.push_back(code + entry->first + "-" + entry->last + " (" + zebrant::shown_text(entry->file) +
                         ") overlaps " + code + reach->first + "-" + reach->last + " (" +
                         zebrant::shown_text(reach->file) + ") in the same " +
                         (from_ledger(entry) && from_ledger(reach) ? "ledger" : "folder"));
    }
    // Moves on for a new code or a higher last number. After 1-100 and 10-20 it stays at 1-100, so
    // 50-60 is still caught, though it does not touch its neighbour 10-20.
    if (!reach || code_of(*reach) != code_of(*entry) || entry->last > reach->last) reach = entry;
  }
  // Decided before the first insert, so a refused import has written no rows.
  if (!overlaps.empty()) {
    std::string message = "The ledger was not imported into the numbers " + description() + ": " +
                          std::to_string(overlaps.size()) +
                          " of its issued ranges overlap numbers already issued:";
    for (const std::string& overlap : overlaps) message += "\n  " + overlap;
    throw ImportRefused(message);
  }

  // User, host and time come from each record, not from whoever runs the import, while the folder
  // is the same for all rows. Entering as saved keeps these ranges out of reserved_not_printed.
  connection_.run(
      "INSERT INTO labrivo.ranges (letter_code, first_number, last_number, kind, state, user_name, host,"
      " folder, file_name, reserved_at, saved_at)"
      " SELECT code, first, last, kind, 'saved', user_name, host, $9, file, at::timestamptz, at::timestamptz"
      " FROM unnest($1::text[], $2::integer[], $3::integer[], $4::text[], $5::text[], $6::text[], $7::text[],"
      " $8::text[]) AS l(code, first, last, kind, user_name, host, file, at)",
      {column(ranges, code_of), column(ranges, first_of), column(ranges, last_of),
       column(ranges, [](const LedgerEntry& entry) { return std::string(kind_name(entry.kind)); }),
       column(ranges, [](const LedgerEntry& entry) { return entry.user; }),
       column(ranges, [](const LedgerEntry& entry) { return entry.host; }),
       column(ranges, [](const LedgerEntry& entry) { return entry.file; }),
       column(ranges, [](const LedgerEntry& entry) { return entry.time; }), record.folder.string()});

  std::map<std::string, long long> next = record.stored_next;
  for (const LedgerEntry* entry : issued) {
    // A code without a stored number starts at 0 here. A stored 100 with a range ending at 000052
    // stays 100, while a stored 40 becomes 53.
    long long& after = next[code_of(*entry)];
    after = std::max(after, std::stoll(entry->last) + 1);
  }
  // The map yields each code once, which the statement below needs: PostgreSQL refuses an ON
  // CONFLICT update that would touch the same row twice.
  std::vector<std::string> codes, numbers;
  for (const auto& [code, after] : next) {
    codes.push_back(code);
    numbers.push_back(text(after));
  }
  // A counter already in the database is raised but never lowered: 200 there and 100 from the
  // folder stay 200.
  connection_.run(
      "INSERT INTO labrivo.next_numbers (letter_code, next_free)"
      " SELECT code, next FROM unnest($1::text[], $2::integer[]) AS n(code, next) ON CONFLICT (letter_code)"
      " DO UPDATE SET next_free = greatest(labrivo.next_numbers.next_free, excluded.next_free)",
      {array_literal(codes), array_literal(numbers)});
  // Also releases the table locks, so waiting reservations go on from the raised counters.
  transaction.commit();
}

}  // namespace labrivo
