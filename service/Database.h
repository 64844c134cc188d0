// One connection to the service's database. Every statement takes its values as parameters
// ($1, $2, ... in the text, the same text on every backend), never spliced into the SQL.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

class Database {
 public:
  using Value = std::variant<std::nullptr_t, std::int64_t, std::string>;
  using Row = std::vector<std::optional<std::string>>;

  // A failed statement. The text names the statement's failure, never its parameter values.
  class Failure : public std::runtime_error {
   public:
    using std::runtime_error::runtime_error;
  };

  virtual ~Database() = default;

  virtual std::vector<Row> query(std::string_view vSql, const std::vector<Value>& vParams) = 0;
  // Runs fixed statements (the schema), several separated by semicolons, without parameters.
  virtual void executeScript(std::string_view vSql) = 0;
  // A transaction that will write: on SQLite it takes the write lock at once, so that two writers
  // never deadlock on an upgrade.
  virtual void beginWrite() = 0;
  virtual void commit() = 0;
  virtual void rollback() = 0;
  // Whether a transaction is open; a failed statement may have ended it.
  virtual bool inTransaction() const = 0;
  // The column type of an automatically numbered key, and what locks a row read for update.
  virtual std::string_view identityColumn() const = 0;
  virtual std::string_view lockForUpdate() const = 0;
  // What follows the columns of a table whose rows are changed often: room kept free in each page,
  // so that a changed row stays on its page and its indexes need no new entries.
  virtual std::string_view oftenChangedTable() const = 0;
};
