// `labrivo --init-database`, `labrivo --numbers` and `labrivo --import-ledger
// [FILE]`: the numbers database's own commands, run in the working directory.
// Each returns the exit status (0 done, 1 refused or failed) and says why on `err`.
#pragma once

#include <ostream>
#include <string>

namespace labrivo {

// Creates or upgrades the schema of the configured database.
int init_database_command(std::ostream& out, std::ostream& err);

// Where numbers come from; in database mode also each letter code's next free
// number and the ranges "reserved, not printed".
int numbers_command(std::ostream& out, std::ostream& err);

// Copies the ledger `file` into the configured database in one transaction.
int import_ledger_command(const std::string& file, std::ostream& out, std::ostream& err);

}  // namespace labrivo
