#include "app/database_connection.hpp"

#include <poll.h>

#include <algorithm>
#include <cstdlib>
#include <string_view>
#include <thread>

namespace labrivo {

namespace {

using Clock = std::chrono::steady_clock;

// How long past its statement_timeout a statement's answer is awaited before
// the server counts as gone: its own timeout error takes a moment to arrive.
constexpr auto kAnswerGrace = std::chrono::seconds(3);
// How long a server asked to cancel has to answer before the connection is closed.
constexpr auto kCancelGrace = std::chrono::seconds(2);
// How often a wait looks at the stop request.
constexpr int kPollMilliseconds = 100;

// The server's notices and warnings ("terminating connection due to ...")
// would reach the terminal as libpq's raw text; the statement's own result
// says what matters.
void ignore_notice(void*, const char*) {}

// Asks the server to cancel the connection's running statement. On a thread
// of its own: a stopped server accepts the request's connection but never
// answers it, and libpq's PQcancel waits for that answer.
void send_cancel_request(PGconn* connection) {
  PGcancel* cancel = PQgetCancel(connection);
  if (!cancel) return;
  std::thread([cancel] {
    char error[256];
    PQcancel(cancel, error, sizeof error);
    PQfreeCancel(cancel);
  }).detach();
}

// SQLSTATE classes that mean the session is over: 08 (connection exception)
// and 57P (the server shutting down or crashed); libpq's own failures (the
// socket closed) carry none.
bool session_ended(const std::string& sqlstate) {
  return sqlstate.empty() || sqlstate.starts_with("08") || sqlstate.starts_with("57P");
}

std::string lost_reason(const std::string& sqlstate) {
  if (sqlstate == "57P01") return "the server was shut down";
  if (sqlstate == "57P02") return "the server stopped after one of its processes crashed";
  if (sqlstate == "57P03") return "the server is starting up or shutting down";
  return "the server closed the connection";
}

std::string seconds(int count) { return std::to_string(count) + (count == 1 ? " second" : " seconds"); }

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

DatabaseConnection::DatabaseConnection(const std::string& conninfo, DatabaseTimeouts timeouts)
    : connection_(nullptr, &PQfinish), timeouts_(timeouts) {
  description_ = database_description(conninfo);  // also refuses a string that does not read
  // Given before the connection string, so that the string (or PGCONNECT_TIMEOUT) can say otherwise.
  const std::string timeout = std::to_string(kConnectTimeoutSeconds);
  const bool timeout_from_environment = std::getenv("PGCONNECT_TIMEOUT") != nullptr;
  const char* keywords[] = {"connect_timeout", "fallback_application_name", "dbname", nullptr};
  const char* values[] = {timeout.c_str(), "labrivo", conninfo.c_str(), nullptr};
  const int skip = timeout_from_environment ? 1 : 0;
  connection_.reset(PQconnectdbParams(keywords + skip, values + skip, /*expand_dbname=*/1));
  if (!connection_) throw DatabaseError("Cannot use the numbers " + description_ + ": out of memory.");
  PQsetNoticeProcessor(connection_.get(), &ignore_notice, nullptr);
  if (PQstatus(connection_.get()) != CONNECTION_OK) {
    const std::string detail = one_line(PQerrorMessage(connection_.get()));
    throw DatabaseError("Cannot use the numbers " + description_ + ": " +
                        connect_failure(connection_.get(), detail) + " (" + detail + "). Nothing was made.");
  }
  description_ = describe(PQdb(connection_.get()), PQhost(connection_.get()));
  // Statements are sent and awaited without blocking, so that a stop request
  // or a server that no longer answers is noticed while waiting.
  PQsetnonblocking(connection_.get(), 1);
  // Times in UTC whatever the server is set to; its notices ("already exists,
  // skipping") are no news to anyone; no statement waits without end.
  run_script("SET TIME ZONE 'UTC'; SET client_min_messages TO warning; SET lock_timeout = '" +
             std::to_string(timeouts_.lock_seconds) + "s'; SET statement_timeout = '" +
             std::to_string(timeouts_.statement_seconds) + "s'");
}

QueryResult DatabaseConnection::run(const std::string& sql,
                                    const std::vector<std::optional<std::string>>& parameters) {
  if (!connection_) give_up("it was closed after an earlier failure");
  std::vector<const char*> values;
  values.reserve(parameters.size());
  for (const auto& parameter : parameters) values.push_back(parameter ? parameter->c_str() : nullptr);
  if (!PQsendQueryParams(connection_.get(), sql.c_str(), static_cast<int>(values.size()), nullptr,
                         values.data(), nullptr, nullptr, 0))
    give_up(lost_reason(""));
  return result_of_statement();
}

void DatabaseConnection::run_script(const std::string& sql) {
  if (!connection_) give_up("it was closed after an earlier failure");
  if (!PQsendQuery(connection_.get(), sql.c_str())) give_up(lost_reason(""));
  result_of_statement();
}

void DatabaseConnection::allow_statement_seconds(int seconds) {
  run_script("SET statement_timeout = '" + std::to_string(seconds) + "s'");
  timeouts_.statement_seconds = seconds;
}

bool DatabaseConnection::wait_for_answer(Clock::time_point deadline, bool& cancelled) {
  PGconn* connection = connection_.get();
  for (;;) {
    const int flushed = PQflush(connection);  // 1 while libpq still holds some of the statement
    if (flushed < 0 || !PQconsumeInput(connection)) return true;  // the failure is read as the result
    if (flushed == 0 && !PQisBusy(connection)) return true;
    const auto now = Clock::now();
    if (!cancelled && stop_requested_ && stop_requested_()) {
      send_cancel_request(connection);
      cancelled = true;
      deadline = std::min(deadline, now + kCancelGrace);
    }
    if (now >= deadline) return false;
    pollfd socket{PQsocket(connection), static_cast<short>(POLLIN | (flushed == 1 ? POLLOUT : 0)), 0};
    ::poll(&socket, 1, kPollMilliseconds);
  }
}

QueryResult DatabaseConnection::result_of_statement() {
  const auto deadline = Clock::now() + std::chrono::seconds(timeouts_.statement_seconds) + kAnswerGrace;
  bool cancelled = false;
  std::optional<QueryResult> kept;
  for (;;) {
    if (!wait_for_answer(deadline, cancelled)) {
      if (cancelled) {
        connection_.reset();
        throw StatementCancelled("The run was stopped while it waited for the numbers " + description_ +
                                 ", which did not answer; the connection was closed.");
      }
      give_up("the server did not answer within " + seconds(timeouts_.statement_seconds) + " and more");
    }
    PGresult* next = PQgetResult(connection_.get());
    if (!next) break;
    QueryResult result(next);
    const ExecStatusType status = PQresultStatus(next);
    const bool failed = status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK;
    // Of several statements' results, the first failure tells.
    if (!kept || (failed && (PQresultStatus(kept->handle()) == PGRES_COMMAND_OK ||
                             PQresultStatus(kept->handle()) == PGRES_TUPLES_OK)))
      kept.emplace(std::move(result));
  }
  if (!kept) give_up(lost_reason(""));
  return checked(std::move(*kept), cancelled);
}

void DatabaseConnection::give_up(const std::string& why) {
  connection_.reset();
  throw DatabaseLost("The connection to the numbers " + description_ + " was lost: " + why + ".");
}

QueryResult DatabaseConnection::checked(QueryResult result, bool cancelled) {
  const ExecStatusType status = PQresultStatus(result.handle());
  if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) return result;
  const std::string detail = one_line(PQresultErrorMessage(result.handle()));
  const char* code = PQresultErrorField(result.handle(), PG_DIAG_SQLSTATE);
  const std::string sqlstate = code ? code : "";
  // A cancel sent for a statement that had just finished reaches the next one.
  const bool stopping = cancelled || (stop_requested_ && stop_requested_());
  if (stopping && sqlstate == "57014") {
    throw StatementCancelled("The run was stopped while the numbers " + description_ +
                             " worked on a statement; the statement was cancelled and did nothing.");
  }
  if (PQstatus(connection_.get()) != CONNECTION_OK || session_ended(sqlstate)) give_up(lost_reason(sqlstate));
  if (sqlstate == "55P03") {
    throw StatementRefused("The numbers " + description_ + " kept this run waiting more than " +
                               seconds(timeouts_.lock_seconds) +
                               " for a lock that another client holds (an import, or work by hand); try "
                               "again once it is done (lock_timeout in labrivo-numbers.ini says how long "
                               "to wait).",
                           sqlstate);
  }
  if (sqlstate == "57014") {
    throw StatementRefused("The numbers " + description_ + " did not finish a statement within " +
                               seconds(timeouts_.statement_seconds) +
                               " (statement_timeout in labrivo-numbers.ini says how long it may take).",
                           sqlstate);
  }
  throw StatementRefused("The numbers " + description_ + " refused a statement: " + detail + ".", sqlstate);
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
