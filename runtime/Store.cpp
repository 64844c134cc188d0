// SQLite behind the store; every statement is prepared with bound parameters.
#include "Store.h"

#include <sqlite3.h>

#include "Error.h"

namespace {
struct Statement {
  sqlite3_stmt* s = nullptr;
  ~Statement() { sqlite3_finalize(s); }
};
}  // namespace

Store::Store(const std::string& vPath) : mPath(vPath) {
  if (sqlite3_open_v2(vPath.c_str(), &mDb, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
      SQLITE_OK) {
    std::string msg = mDb ? sqlite3_errmsg(mDb) : "out of memory";
    sqlite3_close(mDb);
    mDb = nullptr;
    throw Error("store " + vPath + ": " + msg);
  }
  sqlite3_busy_timeout(mDb, 5000);
  exec("PRAGMA journal_mode=WAL");
  exec("PRAGMA synchronous=FULL");
  exec("CREATE TABLE IF NOT EXISTS data (key TEXT PRIMARY KEY, value TEXT NOT NULL)");
}

Store::~Store() {
  sqlite3_close(mDb);
}

void Store::exec(const char* vSql) {
  char* err = nullptr;
  if (sqlite3_exec(mDb, vSql, nullptr, nullptr, &err) != SQLITE_OK) {
    std::string msg = err ? err : "unknown error";
    sqlite3_free(err);
    throw Error("store " + mPath + ": " + msg);
  }
}

void Store::set(const std::string& vKey, const std::string& vValue) {
  Statement st;
  sqlite3_prepare_v2(mDb,
                     "INSERT INTO data (key, value) VALUES (?1, ?2) "
                     "ON CONFLICT(key) DO UPDATE SET value = excluded.value",
                     -1, &st.s, nullptr);
  sqlite3_bind_text(st.s, 1, vKey.data(), static_cast<int>(vKey.size()), SQLITE_TRANSIENT);
  sqlite3_bind_text(st.s, 2, vValue.data(), static_cast<int>(vValue.size()), SQLITE_TRANSIENT);
  if (sqlite3_step(st.s) != SQLITE_DONE) throw Error("store " + mPath + ": " + sqlite3_errmsg(mDb));
}

void Store::remove(const std::string& vKey) {
  Statement st;
  sqlite3_prepare_v2(mDb, "DELETE FROM data WHERE key = ?1", -1, &st.s, nullptr);
  sqlite3_bind_text(st.s, 1, vKey.data(), static_cast<int>(vKey.size()), SQLITE_TRANSIENT);
  if (sqlite3_step(st.s) != SQLITE_DONE) throw Error("store " + mPath + ": " + sqlite3_errmsg(mDb));
}

std::optional<std::string> Store::get(const std::string& vKey) const {
  Statement st;
  sqlite3_prepare_v2(mDb, "SELECT value FROM data WHERE key = ?1", -1, &st.s, nullptr);
  sqlite3_bind_text(st.s, 1, vKey.data(), static_cast<int>(vKey.size()), SQLITE_TRANSIENT);
  if (sqlite3_step(st.s) != SQLITE_ROW) return std::nullopt;
  auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st.s, 0));
  return std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(st.s, 0)));
}
