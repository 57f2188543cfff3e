// The tables of the numbers database, created and brought up to date by
// `labrivo --init-database`. Everything lives in the schema "labrivo".
//
//   labrivo.schema_version  the one row: which of the steps below have run
//   labrivo.next_numbers    per letter code its next free number (row-locked
//                           by every reservation)
//   labrivo.ranges          per issued or reprinted range: letter code, first
//                           and last number, kind, state (reserved, saved),
//                           user, host, folder, file name and times
//
// The exclusion constraint labrivo_ranges_issued_once makes two issued ranges
// of one letter code that share a number impossible, whatever client writes.
#pragma once

#include <string>

namespace labrivo {

class DatabaseConnection;

// The schema version this program reads and writes.
int current_schema_version();

// Creates the schema or upgrades it to the current version, in one
// transaction; running it again changes nothing. Returns the version.
int init_database(DatabaseConnection& connection);

// What a command does with the numbers: read them (`labrivo --numbers`), or
// write them as well (runs, reprints, imports).
enum class DatabaseAccess { read, write };

// Refuses (DatabaseError, message naming the server) a database that has no
// Labrivo schema, one of another version, or a role that may not do `access`
// there: each right it needs is checked on its own and every missing one
// named, and writing is refused too where every transaction is read-only
// (default_transaction_read_only, a standby server).
void check_database_ready(DatabaseConnection& connection, DatabaseAccess access);

}  // namespace labrivo
