// The SQLite backend: one file, WAL, synchronous=FULL so that a committed write survives a crash
// or a power cut, foreign keys on. Each connection keeps its statements prepared.
#pragma once

#include "Database.h"

#include <filesystem>
#include <string>
#include <unordered_map>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

class SqliteDatabase : public Database {
 public:
  explicit SqliteDatabase(const std::filesystem::path& vFile);
  ~SqliteDatabase() override;
  SqliteDatabase(const SqliteDatabase&) = delete;
  SqliteDatabase& operator=(const SqliteDatabase&) = delete;

  std::vector<Row> query(std::string_view vSql, const std::vector<Value>& vParams) override;
  void executeScript(std::string_view vSql) override;
  // BEGIN IMMEDIATE: the write lock is taken at once, so that a writer never deadlocks on an
  // upgrade.
  void beginWrite() override;
  void commit() override;
  void rollback() override;
  bool inTransaction() const override;
  std::string_view identityColumn() const override { return "INTEGER PRIMARY KEY"; }
  std::string_view lockForUpdate() const override { return ""; }
  std::string_view oftenChangedTable() const override { return ""; }

 private:
  // A statement with the SQLite index of each "$n" parameter, n from 1.
  struct Prepared {
    sqlite3_stmt* statement = nullptr;
    std::vector<int> index;
  };
  Prepared& prepared(std::string_view vSql);

  // Found by the SQL text without copying it.
  struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view v) const { return std::hash<std::string_view>{}(v); }
  };

  sqlite3* mDb = nullptr;
  std::unordered_map<std::string, Prepared, TextHash, std::equal_to<>> mStatements;
};
