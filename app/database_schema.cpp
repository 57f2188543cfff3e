/*
 * Creates or upgrades the tables that hold label numbers, and checks before a run that a
 * connection can use them. Both paths compare the version stored in the database with the number
 * of upgrade steps compiled in. Setting up runs the lacking steps and records the new version in
 * one transaction, while the check only reads and throws a DatabaseError that says what is wrong.
 */
#include "app/database_schema.hpp"

#include <iterator>
#include <string_view>

#include "app/database_connection.hpp"

namespace labrivo {

namespace {

// Step k brings the schema from version k to k + 1; steps are never edited
// once released, only new ones appended.
constexpr std::string_view kUpgradeSteps[] = {
    // Version 1.
    R"sql(
CREATE EXTENSION IF NOT EXISTS btree_gist;
CREATE TABLE labrivo.next_numbers (
  letter_code text PRIMARY KEY,
  next_free integer NOT NULL CHECK (next_free BETWEEN 0 AND 1000000)
);
CREATE TABLE labrivo.ranges (
  id bigserial PRIMARY KEY,
  letter_code text NOT NULL,
  first_number integer NOT NULL CHECK (first_number BETWEEN 0 AND 999999),
  last_number integer NOT NULL CHECK (last_number BETWEEN first_number AND 999999),
  numbers int4range GENERATED ALWAYS AS (int4range(first_number, last_number, '[]')) STORED,
  kind text NOT NULL CHECK (kind IN ('issued', 'reprint')),
  state text NOT NULL CHECK (state IN ('reserved', 'saved')),
  user_name text NOT NULL,
  host text NOT NULL,
  folder text NOT NULL,
  file_name text NOT NULL,
  reserved_at timestamptz NOT NULL DEFAULT now(),
  saved_at timestamptz,
  CONSTRAINT labrivo_ranges_issued_once
    EXCLUDE USING gist (letter_code WITH =, numbers WITH &&) WHERE (kind = 'issued')
);
CREATE INDEX labrivo_ranges_last ON labrivo.ranges (letter_code, last_number) WHERE kind = 'issued';
)sql",
};

// Appending a step raises this by itself; databases at the older version are then turned away by
// check_database_ready until init_database has run on them.
constexpr int kCurrentVersion = static_cast<int>(std::size(kUpgradeSteps));

// Gives 0 both when the version table is absent and when it is there without a row, as it is just
// after init_database has created it.
int installed_version(DatabaseConnection& connection) {
  // to_regclass yields NULL for an absent table, where selecting from it would be an error and
  // would spoil a transaction in progress. "t" is PostgreSQL's text for true.
  if (connection.run("SELECT to_regclass('labrivo.schema_version') IS NULL").text(0, 0) == "t") return 0;
  const QueryResult version = connection.run("SELECT version FROM labrivo.schema_version");
  return version.rows() == 0 ? 0 : static_cast<int>(version.number(0, 0));
}

}  // namespace

int current_schema_version() { return kCurrentVersion; }

// Can be run again at no harm: at the current version no step runs and the same version is written
// back. Any exception before the commit leaves through the Transaction's destructor, which rolls
// back, so a failed step leaves neither half a schema nor a wrong version.
int init_database(DatabaseConnection& connection) {
  Transaction transaction(connection);
  // One initialisation at a time; a second waits and then finds nothing to do.
  connection.run("SELECT pg_advisory_xact_lock(hashtext('labrivo.schema'))");
  // Only a refusal by the server is reworded here; a lost connection or a cancelled statement
  // passes through unchanged.
  try {
    connection.run("CREATE SCHEMA IF NOT EXISTS labrivo");
    connection.run("CREATE TABLE IF NOT EXISTS labrivo.schema_version (version integer NOT NULL)");
  } catch (const StatementRefused& refused) {
    throw DatabaseError("Cannot set up the numbers " + connection.description() +
                        ": the role may not create the schema \"labrivo\" there (" + refused.what() +
                        ") Ask its owner to run labrivo --init-database.");
  }
  // Read only now that the lock is held, so the steps of an initialisation that finished during
  // the wait are counted.
  const int found = installed_version(connection);
  if (found > kCurrentVersion) {
    throw DatabaseError("The numbers " + connection.description() + " has schema version " +
                        std::to_string(found) + ", newer than this program's " +
                        std::to_string(kCurrentVersion) + "; use a newer Labrivo.");
  }
  // With one step compiled in, a new database (0) runs kUpgradeSteps[0], and one at version 1 runs
  // nothing.
  for (int step = found; step < kCurrentVersion; ++step)
    connection.run_script(std::string(kUpgradeSteps[step]));
  // A new version table has no row for UPDATE to change, so the first version is inserted; later
  // upgrades overwrite that row.
  if (found == 0) {
    connection.run("INSERT INTO labrivo.schema_version (version) VALUES ($1)",
                   {std::to_string(kCurrentVersion)});
  } else {
    connection.run("UPDATE labrivo.schema_version SET version = $1", {std::to_string(kCurrentVersion)});
  }
  // Makes the steps and the version visible together and releases the advisory lock, which lasts
  // as long as the transaction.
  transaction.commit();
  return kCurrentVersion;
}

// The order of the checks matters: the version must be readable before it is compared, and it must
// match before the rights query names tables and a sequence that exist only once the steps have
// run. The first check that fails decides the message.
void check_database_ready(DatabaseConnection& connection, DatabaseAccess access) {
  const std::string database = "The numbers " + connection.description();
  // An absent version table counts as readable here, so that the version check below can report a
  // database that was never set up instead of a lacking right.
  const QueryResult version_readable = connection.run(
      "SELECT CASE WHEN to_regclass('labrivo.schema_version') IS NULL THEN true"
      " ELSE has_table_privilege(to_regclass('labrivo.schema_version'), 'SELECT') END, current_user");
  if (version_readable.text(0, 0) != "t") {
    throw DatabaseError(database + " does not let the role " + version_readable.text(0, 1) +
                        " read label numbers: it lacks SELECT on labrivo.schema_version. Nothing was made.");
  }
  const int found = installed_version(connection);
  if (found == 0) {
    throw DatabaseError(database +
                        " holds no Labrivo numbers yet: run labrivo --init-database once. Nothing was made.");
  }
  if (found != kCurrentVersion) {
    throw DatabaseError(database + " has schema version " + std::to_string(found) + ", this program needs " +
                        std::to_string(kCurrentVersion) +
                        (found < kCurrentVersion ? ": run labrivo --init-database to upgrade it."
                                                 : ": use a newer Labrivo.") +
                        " Nothing was made.");
  }
  // has_table_privilege with a list of rights is true when any one of them is
  // held: each is asked for on its own.
  const bool writes = access == DatabaseAccess::write;
  // Gives one row for each right that is wanted but not held; for read access $1 is false, which
  // drops the five rows needed only for writing. The RIGHT JOIN keeps a single row with a NULL
  // right_name when nothing is lacking, so the role and the read-only setting can be read from row
  // 0 in either case.
  const QueryResult rights = connection.run(
      "SELECT current_user, current_setting('transaction_read_only'), right_name FROM (VALUES"
      " ('USAGE on the schema labrivo', has_schema_privilege('labrivo', 'USAGE'), true),"
      " ('SELECT on labrivo.ranges', has_table_privilege('labrivo.ranges', 'SELECT'), true),"
      " ('SELECT on labrivo.next_numbers', has_table_privilege('labrivo.next_numbers', 'SELECT'), true),"
      " ('INSERT on labrivo.ranges', has_table_privilege('labrivo.ranges', 'INSERT'), $1::boolean),"
      " ('UPDATE on labrivo.ranges', has_table_privilege('labrivo.ranges', 'UPDATE'), $1::boolean),"
      " ('INSERT on labrivo.next_numbers', has_table_privilege('labrivo.next_numbers', 'INSERT'), "
      "$1::boolean),"
      " ('UPDATE on labrivo.next_numbers', has_table_privilege('labrivo.next_numbers', 'UPDATE'), "
      "$1::boolean),"
      " ('USAGE on the sequence labrivo.ranges_id_seq',"
      "  has_sequence_privilege('labrivo.ranges_id_seq', 'USAGE'), $1::boolean)"
      ") AS needed (right_name, held, wanted) RIGHT JOIN (SELECT 1) AS one ON wanted AND NOT held",
      {writes ? "true" : "false"});
  const std::string role = rights.text(0, 0);
  std::string missing;
  for (int row = 0; row < rights.rows(); ++row) {
    // This is the row the join supplies when every wanted right is held, so `missing` stays empty.
    if (rights.null(row, 2)) continue;
    missing += (missing.empty() ? "" : ", ") + rights.text(row, 2);
  }
  if (!missing.empty()) {
    throw DatabaseError(database + " does not let the role " + role + (writes ? " write" : " read") +
                        " label numbers: it lacks " + missing + " (it needs USAGE on the schema labrivo" +
                        (writes ? ", SELECT, INSERT and UPDATE on its tables and USAGE on its sequence"
                                : " and SELECT on its tables") +
                        "). Nothing was made.");
  }
  // Asked apart from the rights, since a role can hold every grant and still be unable to write in
  // a read-only transaction; read access works there and is let through.
  if (writes && rights.text(0, 1) == "on") {
    throw DatabaseError(
        database + " takes only read-only transactions from the role " + role +
        " (default_transaction_read_only is on for the server, the database or the role, or the "
        "server is a standby), so no number can be issued there. Nothing was made.");
  }
}

}  // namespace labrivo
