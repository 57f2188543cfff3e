// One connection to the numbers database, through libpq's C interface. libpq
// is the client every PostgreSQL installation has; the few calls Labrivo
// makes (connect, parameterised statements, transactions) need only these small
// owners around its handles, not a second library on top.
#pragma once

#include <libpq-fe.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/run_refused.hpp"

namespace labrivo {

// Anything the database refused or could not do. The message names the server
// and what failed; a run that meets it before its first page has made nothing.
class DatabaseError : public RunRefused {
 public:
  using RunRefused::RunRefused;
};

// The connection dropped while a run was using it (the server stopped,
// restarted or became unreachable).
class DatabaseLost : public DatabaseError {
 public:
  using DatabaseError::DatabaseError;
};

// The run was stopped (Ctrl+C) while the server worked on a statement, and the
// statement was cancelled: what it would have done is not done.
class StatementCancelled : public DatabaseError {
 public:
  using DatabaseError::DatabaseError;
};

// A statement's rows, as text.
class QueryResult {
 public:
  explicit QueryResult(PGresult* result) : result_(result, &PQclear) {}
  int rows() const { return PQntuples(result_.get()); }
  std::string text(int row, int column) const { return PQgetvalue(result_.get(), row, column); }
  long long number(int row, int column) const { return std::stoll(text(row, column)); }
  bool null(int row, int column) const { return PQgetisnull(result_.get(), row, column) != 0; }
  PGresult* handle() const { return result_.get(); }

 private:
  std::unique_ptr<PGresult, decltype(&PQclear)> result_;
};

// A server refused a statement: its SQLSTATE code (such as "23P01" for an
// exclusion constraint) and its message.
class StatementRefused : public DatabaseError {
 public:
  StatementRefused(const std::string& message, std::string sqlstate)
      : DatabaseError(message), sqlstate_(std::move(sqlstate)) {}
  const std::string& sqlstate() const { return sqlstate_; }

 private:
  std::string sqlstate_;
};

// Seconds a connection attempt may take when the connection string does not
// say: a server that does not answer refuses the run within this time.
inline constexpr int kConnectTimeoutSeconds = 5;

// How long a statement may wait for a lock another client holds, and how long
// it may take in all, in seconds (labrivo-numbers.ini: lock_timeout,
// statement_timeout). The server enforces both; a server that does not answer
// at all (stopped, unreachable) is given up a few seconds after the statement's
// time, as a lost connection.
inline constexpr int kDefaultLockTimeoutSeconds = 5;
inline constexpr int kDefaultStatementTimeoutSeconds = 10;
inline constexpr int kMostTimeoutSeconds = 3600;

struct DatabaseTimeouts {
  int lock_seconds = kDefaultLockTimeoutSeconds;
  int statement_seconds = kDefaultStatementTimeoutSeconds;
  friend bool operator==(const DatabaseTimeouts&, const DatabaseTimeouts&) = default;
};

class DatabaseConnection {
 public:
  // Connects with the libpq connection string or URI `conninfo`; throws
  // DatabaseError naming the server and the reason (unreachable, no answer in
  // time, wrong user name or password, no such database). Every statement
  // then runs under `timeouts`.
  explicit DatabaseConnection(const std::string& conninfo, DatabaseTimeouts timeouts = {});

  // Asked while a statement is waited for: once it says true, the statement is
  // cancelled (libpq's cancel request) and StatementCancelled thrown.
  void stop_when(std::function<bool()> stop_requested) { stop_requested_ = std::move(stop_requested); }

  // "database herbarium on db.example.org": what the window and messages call it.
  const std::string& description() const { return description_; }
  const DatabaseTimeouts& timeouts() const { return timeouts_; }

  // Runs one statement with text parameters (NULL for nothing). Throws
  // StatementRefused (a lock or statement timeout among them), DatabaseLost
  // when the connection is gone or the server does not answer, and
  // StatementCancelled.
  QueryResult run(const std::string& sql, const std::vector<std::optional<std::string>>& parameters = {});

  // From now on a statement may take `seconds` (the server's statement_timeout,
  // and how long an answer is awaited).
  void allow_statement_seconds(int seconds);

  // Runs several statements without parameters (a schema step).
  void run_script(const std::string& sql);

 private:
  // The statement just sent, waited for without blocking: its result (the
  // first error among several), or the error it holds thrown.
  QueryResult result_of_statement();
  // Sends what libpq still holds and reads what the server sent; false when
  // the server has not answered by `deadline`.
  bool wait_for_answer(std::chrono::steady_clock::time_point deadline, bool& cancelled);
  // The connection is of no more use: closed, and every later statement lost.
  [[noreturn]] void give_up(const std::string& why);
  // The result, or the error it holds thrown.
  QueryResult checked(QueryResult result, bool cancelled);

  std::unique_ptr<PGconn, decltype(&PQfinish)> connection_;
  std::string description_;
  DatabaseTimeouts timeouts_;
  std::function<bool()> stop_requested_;
};

// Runs statements in one transaction: committed by commit(), rolled back when
// it goes out of scope without one.
class Transaction {
 public:
  explicit Transaction(DatabaseConnection& connection);
  ~Transaction();
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;
  void commit();

 private:
  DatabaseConnection& connection_;
  bool open_ = true;
};

// "database herbarium on db.example.org" for a connection string, without
// connecting (libpq's defaults fill in what it leaves out).
std::string database_description(const std::string& conninfo);

// Whether the connection string or URI holds a password.
bool conninfo_has_password(const std::string& conninfo);

}  // namespace labrivo
