// The persistent key-value store on SQLite in private storage: WAL, synchronous FULL, one
// transaction per write, so that after a crash a value is there whole or not at all.
#pragma once

#include <optional>
#include <string>

struct sqlite3;

class Store {
 public:
  // Opens or creates the store file; throws Error naming the file when it cannot.
  explicit Store(const std::string& vPath);
  ~Store();
  Store(const Store&) = delete;
  Store& operator=(const Store&) = delete;

  void set(const std::string& vKey, const std::string& vValue);
  void remove(const std::string& vKey);
  std::optional<std::string> get(const std::string& vKey) const;

 private:
  void exec(const char* vSql);
  sqlite3* mDb = nullptr;
  std::string mPath;
};
