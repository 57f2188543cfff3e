#include "app/database_connection.hpp"

#include <cstdlib>
#include <string_view>

namespace labrivo {

namespace {

// libpq's messages end with a line end and may span lines: one line for ours.
std::string one_line(std::string text) {
  for (char& c : text) {
    if (c == '\n' || c == '\r' || c == '\t') c = ' ';
  }
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

bool says(const std::string& text, std::string_view words) { return text.find(words) != std::string::npos; }

// What a failed connection attempt means for the person at the workstation.
// libpq gives no code for these, only its (English, for the client's own
// failures) text; the text itself follows in the message.
std::string connect_failure(PGconn* connection, const std::string& detail) {
  if (PQconnectionNeedsPassword(connection))
    return "the server asks for a password and none was given (put it in ~/.pgpass or PGPASSWORD)";
  if (says(detail, "timeout expired")) return "the server did not answer in time";
  if (says(detail, "password authentication failed") || says(detail, "authentication failed"))
    return "the server refused the user name or password";
  if (says(detail, "database \"") && says(detail, "does not exist")) return "there is no such database";
  if (says(detail, "role \"") && says(detail, "does not exist")) return "the server knows no such user";
  if (says(detail, "Connection refused") || says(detail, "No such file or directory") ||
      says(detail, "could not translate host name") || says(detail, "unreachable") ||
      says(detail, "No route to host"))
    return "the server cannot be reached";
  return "the server refused the connection";
}

std::string describe(const std::string& database, const std::string& host) {
  std::string where = host.empty() || host.front() == '/' ? "this computer" : host;
  return "database " + (database.empty() ? "(default)" : database) + " on " + where;
}

std::string option_of(PQconninfoOption* options, std::string_view keyword) {
  for (PQconninfoOption* option = options; option && option->keyword; ++option) {
    if (keyword == option->keyword && option->val) return option->val;
  }
  return "";
}

using Options = std::unique_ptr<PQconninfoOption, decltype(&PQconninfoFree)>;

Options parsed(const std::string& conninfo) {
  char* error = nullptr;
  Options options(PQconninfoParse(conninfo.c_str(), &error), &PQconninfoFree);
  if (!options) {
    const std::string reason = error ? one_line(error) : "out of memory";
    PQfreemem(error);
    throw DatabaseError("The numbers database connection string does not read: " + reason +
                        ". Nothing was made.");
  }
  return options;
}

}  // namespace

std::string database_description(const std::string& conninfo) {
  const Options options = parsed(conninfo);
  std::string database = option_of(options.get(), "dbname");
  std::string host = option_of(options.get(), "host");
  if (database.empty()) {
    if (const char* value = std::getenv("PGDATABASE")) database = value;
  }
  if (host.empty()) {
    if (const char* value = std::getenv("PGHOST")) host = value;
  }
  return describe(database, host);
}

bool conninfo_has_password(const std::string& conninfo) {
  return !option_of(parsed(conninfo).get(), "password").empty();
}

DatabaseConnection::DatabaseConnection(const std::string& conninfo) : connection_(nullptr, &PQfinish) {
  description_ = database_description(conninfo);  // also refuses a string that does not read
  // Given before the connection string, so that the string (or PGCONNECT_TIMEOUT) can say otherwise.
  const std::string timeout = std::to_string(kConnectTimeoutSeconds);
  const bool timeout_from_environment = std::getenv("PGCONNECT_TIMEOUT") != nullptr;
  const char* keywords[] = {"connect_timeout", "fallback_application_name", "dbname", nullptr};
  const char* values[] = {timeout.c_str(), "labrivo", conninfo.c_str(), nullptr};
  const int skip = timeout_from_environment ? 1 : 0;
  connection_.reset(PQconnectdbParams(keywords + skip, values + skip, /*expand_dbname=*/1));
  if (!connection_) throw DatabaseError("Cannot use the numbers " + description_ + ": out of memory.");
  if (PQstatus(connection_.get()) != CONNECTION_OK) {
    const std::string detail = one_line(PQerrorMessage(connection_.get()));
    throw DatabaseError("Cannot use the numbers " + description_ + ": " +
                        connect_failure(connection_.get(), detail) + " (" + detail + "). Nothing was made.");
  }
  description_ = describe(PQdb(connection_.get()), PQhost(connection_.get()));
  // Times in UTC whatever the server is set to; its notices ("already exists,
  // skipping") are no news to anyone.
  run_script("SET TIME ZONE 'UTC'; SET client_min_messages TO warning");
}

QueryResult DatabaseConnection::run(const std::string& sql,
                                    const std::vector<std::optional<std::string>>& parameters) {
  std::vector<const char*> values;
  values.reserve(parameters.size());
  for (const auto& parameter : parameters) values.push_back(parameter ? parameter->c_str() : nullptr);
  return checked(QueryResult(PQexecParams(connection_.get(), sql.c_str(), static_cast<int>(values.size()),
                                          nullptr, values.data(), nullptr, nullptr, 0)));
}

void DatabaseConnection::run_script(const std::string& sql) {
  checked(QueryResult(PQexec(connection_.get(), sql.c_str())));
}

QueryResult DatabaseConnection::checked(QueryResult result) {
  const ExecStatusType status = PQresultStatus(result.handle());
  if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) return result;
  const std::string detail = one_line(PQerrorMessage(connection_.get()));
  if (PQstatus(connection_.get()) != CONNECTION_OK) {
    throw DatabaseLost("The connection to the numbers " + description_ + " was lost (" + detail + ").");
  }
  const char* sqlstate = PQresultErrorField(result.handle(), PG_DIAG_SQLSTATE);
  throw StatementRefused("The numbers " + description_ + " refused a statement: " + detail + ".",
                         sqlstate ? sqlstate : "");
}

Transaction::Transaction(DatabaseConnection& connection) : connection_(connection) {
  connection_.run("BEGIN");
}

Transaction::~Transaction() {
  if (!open_) return;
  try {
    connection_.run("ROLLBACK");
  } catch (const DatabaseError&) {
    // A lost connection has ended the transaction already.
  }
}

void Transaction::commit() {
  connection_.run("COMMIT");
  open_ = false;
}

}  // namespace labrivo
