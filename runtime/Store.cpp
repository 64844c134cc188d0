// SQLite behind the store; every statement is prepared with bound parameters.
#include "Store.h"

#include <sqlite3.h>

#include <ctime>
#include <filesystem>

#include "Error.h"

namespace fs = std::filesystem;

namespace {
// Finalizes on every way out, exceptions included; finalizing a null statement does nothing.
struct Statement {
  sqlite3_stmt* s = nullptr;
  ~Statement() { sqlite3_finalize(s); }
};

// The codes by which SQLite says that the file itself is bad, not the disk or the rights.
bool damaged(int vCode) {
  // Extended codes keep the primary code in their low byte: 267 becomes 11, SQLITE_CORRUPT.
  vCode &= 0xff;
  return vCode == SQLITE_NOTADB || vCode == SQLITE_CORRUPT;
}

// Thrown within open() and exec() and turned into false by open(), so it does not reach callers of
// the store.
class Damaged {};
}  // namespace

Store::Store(const std::string& vPath) : mPath(vPath) {
  // False means damage and leads to one more try with a fresh file; any other fault leaves the
  // constructor as an Error.
  if (open()) return;
  std::string aside = setAside();
  if (!open()) throw Error("store " + mPath + ": a fresh store is damaged too");
  mNotice = "store: " + mPath + " was damaged; it is kept as " + aside +
            " and the program starts with an empty store";
}

Store::~Store() {
  sqlite3_close(mDb);
}

bool Store::open() {
  if (sqlite3_open_v2(mPath.c_str(), &mDb, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
      SQLITE_OK) {
    // SQLite mostly supplies a handle even when opening fails. It holds the message and still has
    // to be closed.
    std::string msg = mDb ? sqlite3_errmsg(mDb) : "out of memory";
    sqlite3_close(mDb);
    mDb = nullptr;
    throw Error("store " + mPath + ": " + msg);
  }
  try {
    // Set before the first statement, so that a lock held by another connection is waited for, up
    // to five seconds, from here on.
    sqlite3_busy_timeout(mDb, 5000);
    // SQLite reads the file only when a statement needs it, so a file that is no database is first
    // noticed here.
    exec("PRAGMA journal_mode=WAL");
    exec("PRAGMA synchronous=FULL");
    exec("CREATE TABLE IF NOT EXISTS data (key TEXT PRIMARY KEY, value TEXT NOT NULL)");
    // The store is small: a quick check of every page at start costs little and finds a file
    // that would fail later, in the middle of a child's play.
    Statement st;
    if (sqlite3_prepare_v2(mDb, "PRAGMA quick_check", -1, &st.s, nullptr) != SQLITE_OK)
      throw Damaged();
    int rc = sqlite3_step(st.s);
    if (rc != SQLITE_ROW) {
      if (damaged(rc)) throw Damaged();
      throw Error("store " + mPath + ": " + sqlite3_errmsg(mDb));
    }
    // A sound file gives the single row "ok"; otherwise the rows describe faults, and the first is
    // enough to decide.
    std::string verdict(reinterpret_cast<const char*>(sqlite3_column_text(st.s, 0)));
    if (verdict != "ok") throw Damaged();
  } catch (const Damaged&) {
    // Unwinding has already finalized st, without which the close would be refused. The file must
    // be closed before setAside() renames it.
    sqlite3_close(mDb);
    mDb = nullptr;
    return false;
  } catch (...) {
    // A constructor that throws does not run the destructor, so the handle is closed here.
    sqlite3_close(mDb);
    mDb = nullptr;
    throw;
  }
  return true;
}

std::string Store::setAside() const {
  std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &utc);
  std::string aside = mPath + ".damaged-" + stamp;
  // Two damaged files within one second would share a name; the second gets "-2", the next "-3".
  for (int n = 2; fs::exists(aside); ++n)
    aside = mPath + ".damaged-" + stamp + "-" + std::to_string(n);
  std::error_code ec;
  fs::rename(mPath, aside, ec);
  if (ec) throw Error("store " + mPath + ": damaged, and cannot be moved aside: " + ec.message());
  // The journal belongs to the damaged file: it goes with it, and the shared-memory index,
  // which SQLite rebuilds, goes away.
  fs::rename(mPath + "-wal", aside + "-wal", ec);
  fs::remove(mPath + "-shm", ec);
  return aside;
}

std::optional<std::string> Store::takeNotice() {
  auto notice = std::move(mNotice);
  // A moved-from optional still counts as filled, so without the reset later calls would return a
  // notice too.
  mNotice.reset();
  return notice;
}

void Store::exec(const char* vSql) {
  char* err = nullptr;
  int rc = sqlite3_exec(mDb, vSql, nullptr, nullptr, &err);
  if (rc != SQLITE_OK) {
    // The message is copied first, because sqlite3_exec allocated it and it is freed before the
    // throw.
    std::string msg = err ? err : "unknown error";
    sqlite3_free(err);
    if (damaged(rc)) throw Damaged();
    throw Error("store " + mPath + ": " + msg);
  }
}

void Store::set(const std::string& vKey, const std::string& vValue) {
  Statement st;
  sqlite3_prepare_v2(mDb,
                     "INSERT INTO data (key, value) VALUES (?1, ?2) "
                     "ON CONFLICT(key) DO UPDATE SET value = excluded.value",
                     -1, &st.s, nullptr);
  // Passing the length keeps zero bytes inside the text, and SQLITE_TRANSIENT has SQLite take its
  // own copy.
  sqlite3_bind_text(st.s, 1, vKey.data(), static_cast<int>(vKey.size()), SQLITE_TRANSIENT);
  sqlite3_bind_text(st.s, 2, vValue.data(), static_cast<int>(vValue.size()), SQLITE_TRANSIENT);
  // With no transaction open, the statement commits by itself before it reports SQLITE_DONE.
  if (sqlite3_step(st.s) != SQLITE_DONE) throw Error("store " + mPath + ": " + sqlite3_errmsg(mDb));
}

void Store::remove(const std::string& vKey) {
  Statement st;
  sqlite3_prepare_v2(mDb, "DELETE FROM data WHERE key = ?1", -1, &st.s, nullptr);
  sqlite3_bind_text(st.s, 1, vKey.data(), static_cast<int>(vKey.size()), SQLITE_TRANSIENT);
  // Deleting a key that is not there also ends in SQLITE_DONE and is no error.
  if (sqlite3_step(st.s) != SQLITE_DONE) throw Error("store " + mPath + ": " + sqlite3_errmsg(mDb));
}

std::optional<std::string> Store::get(const std::string& vKey) const {
  Statement st;
  sqlite3_prepare_v2(mDb, "SELECT value FROM data WHERE key = ?1", -1, &st.s, nullptr);
  sqlite3_bind_text(st.s, 1, vKey.data(), static_cast<int>(vKey.size()), SQLITE_TRANSIENT);
  if (sqlite3_step(st.s) != SQLITE_ROW) return std::nullopt;
  auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st.s, 0));
  // The byte count keeps embedded zeros. The copy is made before st goes, since the text belongs
  // to the statement.
  return std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(st.s, 0)));
}
