// A PostgreSQL connection for the batching tests: it counts its statements and holds each until
// the test opens the gate, so that a test can make requests gather behind a busy worker.
#pragma once

#include "PostgresDatabase.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>

class GatedDatabase : public Database {
 public:
  struct Gate {
    std::mutex mutex;
    std::condition_variable opened;
    bool open = false;
    std::atomic<int> arrived{0};
    std::atomic<int> statements{0};
    void openUp();
  };

  GatedDatabase(const std::string& vConnection, Gate& vGate) : mDb(vConnection), mGate(vGate) {}

  std::vector<Row> query(std::string_view vSql, const std::vector<Value>& vParams) override;
  void executeScript(std::string_view vSql) override { mDb.executeScript(vSql); }
  void beginWrite() override { mDb.beginWrite(); }
  void commit() override { mDb.commit(); }
  void rollback() override { mDb.rollback(); }
  bool inTransaction() const override { return mDb.inTransaction(); }
  std::string_view identityColumn() const override { return mDb.identityColumn(); }
  std::string_view lockForUpdate() const override { return mDb.lockForUpdate(); }
  std::string_view oftenChangedTable() const override { return mDb.oftenChangedTable(); }

 private:
  PostgresDatabase mDb;
  Gate& mGate;
};
