// The SQLite backend: one file, WAL, synchronous=FULL so that a committed write survives a crash
// or a power cut, foreign keys on.
#pragma once

#include "Database.h"

#include <filesystem>
#include <memory>
#include <mutex>

struct sqlite3;

class SqliteDatabase : public Database {
 public:
  // vWriteLock is shared by every connection to the file: write transactions queue on it in the
  // process instead of in SQLite's busy handler, whose sleeps grow long under load.
  SqliteDatabase(const std::filesystem::path& vFile, std::shared_ptr<std::mutex> vWriteLock);
  ~SqliteDatabase() override;
  SqliteDatabase(const SqliteDatabase&) = delete;
  SqliteDatabase& operator=(const SqliteDatabase&) = delete;

  std::vector<Row> query(std::string_view vSql, const std::vector<Value>& vParams) override;
  void executeScript(std::string_view vSql) override;
  void beginWrite() override;
  void commit() override;
  void rollback() override;
  std::string_view identityColumn() const override { return "INTEGER PRIMARY KEY"; }
  std::string_view lockForUpdate() const override { return ""; }

 private:
  sqlite3* mDb = nullptr;
  std::shared_ptr<std::mutex> mWriteLock;
  std::unique_lock<std::mutex> mWriting;
};
