// SQLite statements with bound parameters; the file is opened in WAL mode with full syncs.
#include "SqliteDatabase.h"

#include <sqlite3.h>

#include <memory>

namespace {

using Statement = std::unique_ptr<sqlite3_stmt, decltype(&sqlite3_finalize)>;

// Writers wait for each other this long before a statement gives up as busy.
constexpr int kBusyTimeoutMs = 10000;

}  // namespace

SqliteDatabase::SqliteDatabase(const std::filesystem::path& vFile,
                               std::shared_ptr<std::mutex> vWriteLock)
    : mWriteLock(std::move(vWriteLock)) {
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
  sqlite3_close(mDb);
}

std::vector<Database::Row> SqliteDatabase::query(std::string_view vSql,
                                                 const std::vector<Value>& vParams) {
  sqlite3_stmt* raw = nullptr;
  if (sqlite3_prepare_v2(mDb, vSql.data(), static_cast<int>(vSql.size()), &raw, nullptr) !=
      SQLITE_OK)
    throw Failure(std::string("statement could not be prepared: ") + sqlite3_errmsg(mDb));
  Statement stmt(raw, &sqlite3_finalize);
  // "$n" is a named parameter to SQLite; its index follows first appearance, so look it up.
  for (std::size_t i = 0; i < vParams.size(); ++i) {
    std::string name = "$" + std::to_string(i + 1);
    int index = sqlite3_bind_parameter_index(raw, name.c_str());
    if (index == 0) continue;
    const Value& v = vParams[i];
    int rc = SQLITE_OK;
    if (std::holds_alternative<std::nullptr_t>(v))
      rc = sqlite3_bind_null(raw, index);
    else if (auto* n = std::get_if<std::int64_t>(&v))
      rc = sqlite3_bind_int64(raw, index, *n);
    else {
      const auto& s = std::get<std::string>(v);
      rc = sqlite3_bind_text(raw, index, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
    }
    if (rc != SQLITE_OK) throw Failure(std::string("binding failed: ") + sqlite3_errmsg(mDb));
  }
  std::vector<Row> rows;
  for (;;) {
    int rc = sqlite3_step(raw);
    if (rc == SQLITE_DONE) break;
    if (rc != SQLITE_ROW) throw Failure(std::string("statement failed: ") + sqlite3_errmsg(mDb));
    int columns = sqlite3_column_count(raw);
    Row row;
    row.reserve(static_cast<std::size_t>(columns));
    for (int c = 0; c < columns; ++c) {
      if (sqlite3_column_type(raw, c) == SQLITE_NULL) {
        row.emplace_back(std::nullopt);
      } else {
        auto* text = reinterpret_cast<const char*>(sqlite3_column_text(raw, c));
        row.emplace_back(std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(raw, c))));
      }
    }
    rows.push_back(std::move(row));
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
