// libpq statements with parameters sent apart from the SQL text (PQexecParams).
#include "PostgresDatabase.h"

#include <libpq-fe.h>

#include <memory>

namespace {

using Result = std::unique_ptr<PGresult, decltype(&PQclear)>;

// Only the primary message and the SQL state: the detail line can quote stored values.
std::string describe(const PGresult* vResult, PGconn* vConn) {
  // Either pointer may be null: libpq can return no result at all, and a result need not carry
  // these fields. The connection's own message then stands in.
  const char* primary = vResult ? PQresultErrorField(vResult, PG_DIAG_MESSAGE_PRIMARY) : nullptr;
  const char* state = vResult ? PQresultErrorField(vResult, PG_DIAG_SQLSTATE) : nullptr;
  std::string text = primary ? primary : PQerrorMessage(vConn);
  if (state) text += std::string(" (") + state + ")";
  return text;
}

}  // namespace

PostgresDatabase::PostgresDatabase(const std::string& vConnection, std::string vSession)
    : mSession(std::move(vSession)) {
  mConn = PQconnectdb(vConnection.c_str());
  if (PQstatus(mConn) != CONNECTION_OK) {
    // Copied before PQfinish, which frees the connection and the message with it.
    std::string why = PQerrorMessage(mConn);
    // The destructor does not run for an object whose constructor throws, so the connection is
    // released here.
    PQfinish(mConn);
    mConn = nullptr;
    throw Failure("PostgreSQL connection failed: " + why);
  }
  startSession();
}

// Runs after the first connection and after each successful reconnect, because settings made with
// SET end with their session.
void PostgresDatabase::startSession() {
  executeScript("SET client_min_messages = warning");
  // An empty script would come back as PGRES_EMPTY_QUERY, which executeScript treats as a failure.
  if (!mSession.empty()) executeScript(mSession);
}

PostgresDatabase::~PostgresDatabase() {
  PQfinish(mConn);
}

// Prepares each SQL text once per session and answers its name: the first is "s1", the second
// "s2". A failed prepare throws before anything is stored, so its number is used again.
const std::string& PostgresDatabase::prepared(std::string_view vSql, int vParams) {
  auto it = mStatements.find(vSql);
  if (it != mStatements.end()) return it->second;
  std::string name = "s" + std::to_string(mStatements.size() + 1);
  std::string sql(vSql);
  Result result(PQprepare(mConn, name.c_str(), sql.c_str(), vParams, nullptr), &PQclear);
  if (PQresultStatus(result.get()) != PGRES_COMMAND_OK)
    throw Failure("statement could not be prepared: " + describe(result.get(), mConn));
  return mStatements.emplace(std::move(sql), std::move(name)).first->second;
}

std::vector<Database::Row> PostgresDatabase::query(std::string_view vSql,
                                                   const std::vector<Value>& vParams) {
  // A server restart breaks the connection; outside a transaction nothing is lost by reconnecting.
  // The new session holds none of the prepared statements.
  if (PQstatus(mConn) == CONNECTION_BAD && !mInTransaction) {
    PQreset(mConn);
    mStatements.clear();
    if (PQstatus(mConn) == CONNECTION_OK) startSession();
  }
  // Sized in full before any pointer is taken: growing the vector later could move the strings and
  // leave values pointing at freed text.
  std::vector<std::string> texts(vParams.size());
  // An entry left at nullptr is sent as SQL NULL. The parameters 7, null and "ab" become "7",
  // nullptr and "ab".
  std::vector<const char*> values(vParams.size(), nullptr);
  for (std::size_t i = 0; i < vParams.size(); ++i) {
    if (auto* n = std::get_if<std::int64_t>(&vParams[i])) {
      texts[i] = std::to_string(*n);
      values[i] = texts[i].c_str();
    } else if (auto* s = std::get_if<std::string>(&vParams[i])) {
      values[i] = s->c_str();
    }
  }
  const std::string& name = prepared(vSql, static_cast<int>(values.size()));
  Result result(PQexecPrepared(mConn, name.c_str(), static_cast<int>(values.size()), values.data(),
                               nullptr, nullptr, 0),
                &PQclear);
  ExecStatusType status = PQresultStatus(result.get());
  // A statement that gives no rows ends in PGRES_COMMAND_OK, and the caller gets an empty vector.
  if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK)
    throw Failure("statement failed: " + describe(result.get(), mConn));
  std::vector<Row> rows;
  int count = PQntuples(result.get());
  int columns = PQnfields(result.get());
  rows.reserve(static_cast<std::size_t>(count));
  for (int r = 0; r < count; ++r) {
    Row& row = rows.emplace_back();
    row.reserve(static_cast<std::size_t>(columns));
    for (int c = 0; c < columns; ++c) {
      // PQgetvalue gives an empty string for NULL too, so only this test keeps the two apart.
      if (PQgetisnull(result.get(), r, c))
        row.emplace_back(std::nullopt);
      else
        row.emplace_back(std::in_place, PQgetvalue(result.get(), r, c),
                         static_cast<std::size_t>(PQgetlength(result.get(), r, c)));
    }
  }
  return rows;
}

void PostgresDatabase::executeScript(std::string_view vSql) {
  std::string sql(vSql);
  Result result(PQexec(mConn, sql.c_str()), &PQclear);
  ExecStatusType status = PQresultStatus(result.get());
  if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK)
    throw Failure("script failed: " + describe(result.get(), mConn));
}

void PostgresDatabase::beginWrite() {
  executeScript("BEGIN");
  // Set only once BEGIN has succeeded. While it is set, query does not reconnect, since a new
  // session would carry on without the transaction's earlier writes.
  mInTransaction = true;
}

void PostgresDatabase::commit() {
  // Cleared first, so that after a COMMIT that throws, rollback does nothing and query may
  // reconnect.
  mInTransaction = false;
  executeScript("COMMIT");
}

void PostgresDatabase::rollback() {
  if (!mInTransaction) return;
  mInTransaction = false;
  executeScript("ROLLBACK");
}
