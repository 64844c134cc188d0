// SQLite statements with bound parameters, prepared once per connection; the file is opened in
// WAL mode with full syncs.
#include "SqliteDatabase.h"

#include <sqlite3.h>

#include <cstdlib>
#include <memory>

namespace {

// Writers of other processes are waited for this long before a statement gives up as busy.
constexpr int kBusyTimeoutMs = 10000;

// SQLite's memory statistics take one process-wide lock on every allocation, which the request
// threads would queue on. They are turned off before the library starts; when it has started
// already (another part of the process opened a database first), they stay as they are.
void configureOnce() {
  static const bool configured = [] {
    sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
    return sqlite3_initialize() == SQLITE_OK;
  }();
  (void)configured;
}

// Resets a statement after its use, also when reading its rows failed.
struct Reset {
  sqlite3_stmt* statement;
  ~Reset() {
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
  }
};

}  // namespace

SqliteDatabase::SqliteDatabase(const std::filesystem::path& vFile) {
  configureOnce();
  if (vFile.has_parent_path()) std::filesystem::create_directories(vFile.parent_path());
  int rc =
      sqlite3_open_v2(vFile.c_str(), &mDb,
                      SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
  if (rc != SQLITE_OK) {
    std::string why = mDb ? sqlite3_errmsg(mDb) : sqlite3_errstr(rc);
    sqlite3_close(mDb);
    mDb = nullptr;
    throw Failure("database " + vFile.string() + ": " + why);
  }
  sqlite3_busy_timeout(mDb, kBusyTimeoutMs);
  sqlite3_extended_result_codes(mDb, 1);
  executeScript("PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL; PRAGMA foreign_keys=ON;");
}

SqliteDatabase::~SqliteDatabase() {
  for (auto& [sql, p] : mStatements) sqlite3_finalize(p.statement);
  sqlite3_close(mDb);
}

SqliteDatabase::Prepared& SqliteDatabase::prepared(std::string_view vSql) {
  auto it = mStatements.find(vSql);
  if (it != mStatements.end()) return it->second;
  Prepared p;
  if (sqlite3_prepare_v3(mDb, vSql.data(), static_cast<int>(vSql.size()), SQLITE_PREPARE_PERSISTENT,
                         &p.statement, nullptr) != SQLITE_OK) {
    sqlite3_finalize(p.statement);
    throw Failure(std::string("statement could not be prepared: ") + sqlite3_errmsg(mDb));
  }
  // "$n" is a named parameter to SQLite; its index follows first appearance, so it is looked up.
  int count = sqlite3_bind_parameter_count(p.statement);
  for (int i = 1; i <= count; ++i) {
    const char* name = sqlite3_bind_parameter_name(p.statement, i);
    int n = name && name[0] == '$' ? std::atoi(name + 1) : 0;
    if (n <= 0) continue;
    if (p.index.size() < static_cast<std::size_t>(n)) p.index.resize(static_cast<std::size_t>(n));
    p.index[static_cast<std::size_t>(n - 1)] = i;
  }
  return mStatements.emplace(std::string(vSql), std::move(p)).first->second;
}

std::vector<Database::Row> SqliteDatabase::query(std::string_view vSql,
                                                 const std::vector<Value>& vParams) {
  Prepared& p = prepared(vSql);
  sqlite3_stmt* raw = p.statement;
  Reset reset{raw};
  for (std::size_t i = 0; i < vParams.size() && i < p.index.size(); ++i) {
    int index = p.index[i];
    if (index == 0) continue;
    const Value& v = vParams[i];
    int rc = SQLITE_OK;
    if (std::holds_alternative<std::nullptr_t>(v))
      rc = sqlite3_bind_null(raw, index);
    else if (auto* n = std::get_if<std::int64_t>(&v))
      rc = sqlite3_bind_int64(raw, index, *n);
    else {
      const auto& s = std::get<std::string>(v);
      rc = sqlite3_bind_text(raw, index, s.data(), static_cast<int>(s.size()), SQLITE_STATIC);
    }
    if (rc != SQLITE_OK) throw Failure(std::string("binding failed: ") + sqlite3_errmsg(mDb));
  }
  std::vector<Row> rows;
  int columns = sqlite3_column_count(raw);
  for (;;) {
    int rc = sqlite3_step(raw);
    if (rc == SQLITE_DONE) break;
    if (rc != SQLITE_ROW) throw Failure(std::string("statement failed: ") + sqlite3_errmsg(mDb));
    Row& row = rows.emplace_back();
    row.reserve(static_cast<std::size_t>(columns));
    for (int c = 0; c < columns; ++c) {
      if (sqlite3_column_type(raw, c) == SQLITE_NULL) {
        row.emplace_back(std::nullopt);
      } else {
        auto* text = reinterpret_cast<const char*>(sqlite3_column_text(raw, c));
        row.emplace_back(std::in_place, text,
                         static_cast<std::size_t>(sqlite3_column_bytes(raw, c)));
      }
    }
  }
  return rows;
}

void SqliteDatabase::executeScript(std::string_view vSql) {
  std::string sql(vSql);
  char* error = nullptr;
  if (sqlite3_exec(mDb, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
    std::string why = error ? error : "unknown error";
    sqlite3_free(error);
    throw Failure("script failed: " + why);
  }
}

void SqliteDatabase::beginWrite() {
  executeScript("BEGIN IMMEDIATE");
}

void SqliteDatabase::commit() {
  executeScript("COMMIT");
}

void SqliteDatabase::rollback() {
  if (!sqlite3_get_autocommit(mDb)) executeScript("ROLLBACK");
}

bool SqliteDatabase::inTransaction() const {
  return !sqlite3_get_autocommit(mDb);
}
