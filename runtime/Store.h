// The persistent key-value store on SQLite in private storage: WAL, synchronous FULL, one
// transaction per write, so that after a crash a value is there whole or not at all.
#pragma once

#include <optional>
#include <string>

struct sqlite3;

class Store {
 public:
  // Opens or creates the store file; throws Error naming the file when it cannot. A file that
  // is no SQLite database, or a damaged one, is kept aside under a dated name and a fresh store
  // takes its place, so that one bad file does not stop every start.
  explicit Store(const std::string& vPath);
  ~Store();
  Store(const Store&) = delete;
  Store& operator=(const Store&) = delete;

  void set(const std::string& vKey, const std::string& vValue);
  void remove(const std::string& vKey);
  std::optional<std::string> get(const std::string& vKey) const;

  // What opening had to do to a damaged file, once: the first call has it, later calls none.
  std::optional<std::string> takeNotice();

 private:
  // Opens the file; false with mDb closed when it is damaged, an Error for any other fault.
  bool open();
  // The damaged file and its journal go to "<file>.damaged-<UTC date and time>"; the name taken.
  std::string setAside() const;
  void exec(const char* vSql);
  sqlite3* mDb = nullptr;
  std::string mPath;
  std::optional<std::string> mNotice;
};
