// One connection to the results database (libpq), with owned results and parameters that are
// always sent apart from the statement, so no text a machine sent is ever read as SQL.
#pragma once

#include <libpq-fe.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace results_server {

struct ResultFree {
    void operator()(PGresult* r) const { PQclear(r); }
};
struct ConnectionFree {
    void operator()(PGconn* c) const { PQfinish(c); }
};

// A statement's answer: rows of text values, or the error the database gave.
class QueryResult {
  public:
    QueryResult() = default;
    explicit QueryResult(PGresult* r) : result_(r) {}
    bool ok() const;
    int rows() const { return result_ ? PQntuples(result_.get()) : 0; }
    bool null(int row, int column) const { return PQgetisnull(result_.get(), row, column) != 0; }
    std::string text(int row, int column) const;
    long long integer(int row, int column) const;
    double number(int row, int column) const;
    bool boolean(int row, int column) const { return text(row, column) == "t"; }
    // The database's error, one line; empty when the statement succeeded.
    std::string error() const;
    // The SQLSTATE code of the error ("23505"); empty when there is none.
    std::string state() const;
    // The command's tag ("COMMIT", "ROLLBACK", "INSERT 0 1").
    std::string command() const { return result_ ? PQcmdStatus(result_.get()) : ""; }

  private:
    std::unique_ptr<PGresult, ResultFree> result_;
};

// A parameter: text, or SQL NULL.
using Param = std::optional<std::string>;

class Database {
  public:
    // Connects with a libpq connection string ("host=/run/x dbname=teskarn"); empty takes the
    // PG* environment. False with one line in `error`; the string itself is never repeated, as
    // it may hold a password.
    bool connect(const std::string& conninfo, std::string& error);
    bool connected() const;
    // Runs `sql` with $1.. taken from `params`.
    QueryResult exec(const std::string& sql, const std::vector<Param>& params = {});
    // Runs statements without parameters (a migration's script).
    QueryResult exec_script(const std::string& sql);
    // Drops a broken connection and makes it anew (after the database restarted).
    bool reconnect(std::string& error);

  private:
    std::unique_ptr<PGconn, ConnectionFree> conn_;
    std::string conninfo_;
};

// A transaction that rolls back unless committed.
class Transaction {
  public:
    explicit Transaction(Database& db);
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    ~Transaction();
    bool begun() const { return begun_; }
    // COMMIT; false with the database's error when it did not commit.
    bool commit(std::string& error);

  private:
    Database& db_;
    bool begun_ = false;
    bool done_ = false;
};

// A PostgreSQL array literal of texts ({"a","b\"c"}), each element quoted, for one parameter.
std::string text_array(const std::vector<std::string>& items);

}  // namespace results_server
