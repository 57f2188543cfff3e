// One connection to the numbers database, through libpq's C interface. libpq
// is the client every PostgreSQL installation has; the few calls Labrivo
// makes (connect, parameterised statements, transactions) need only these small
// owners around its handles, not a second library on top.
#pragma once

#include <libpq-fe.h>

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

class DatabaseConnection {
 public:
  // Connects with the libpq connection string or URI `conninfo`; throws
  // DatabaseError naming the server and the reason (unreachable, no answer in
  // time, wrong user name or password, no such database).
  explicit DatabaseConnection(const std::string& conninfo);

  // "database herbarium on db.example.org": what the window and messages call it.
  const std::string& description() const { return description_; }

  // Runs one statement with text parameters (NULL for nothing). Throws
  // StatementRefused, or DatabaseLost when the connection is gone.
  QueryResult run(const std::string& sql, const std::vector<std::optional<std::string>>& parameters = {});

  // Runs several statements without parameters (a schema step).
  void run_script(const std::string& sql);

 private:
  // The result, or the error it holds thrown.
  QueryResult checked(QueryResult result);

  std::unique_ptr<PGconn, decltype(&PQfinish)> connection_;
  std::string description_;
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
