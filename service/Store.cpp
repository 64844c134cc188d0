// The service's SQL: one text for both backends, the values always bound as parameters.
#include "Store.h"

#include "FamilyCache.h"

#include "PostgresDatabase.h"
#include "SqliteDatabase.h"

#include <algorithm>
#include <bit>
#include <random>
#include <stdexcept>
#include <string_view>
#include <unordered_map>

namespace {

// 2: children.results_version; 3: children.synced_at.
constexpr int kSchemaVersion = 3;
// The most result rows one statement writes.
constexpr std::size_t kUpsertChunk = 128;
// The connections that read the batched families. A second one lets a batch gather while the first
// is read.
constexpr std::size_t kFamilyReaders = 2;
// While one writer waits for its commit, the other gathers the next batch.
constexpr std::size_t kResultWriters = 2;

// A parent and its children, the parent's id first; for one id or for an array of them.
std::string familyRead(std::string_view vKeyTest) {
  return "SELECT p.id, p.email, p.digest, p.temp_digest, p.temp_expires, c.id, c.full_name"
         " FROM parents p LEFT JOIN children c ON c.parent_id = p.id WHERE p.id" +
         std::string(vKeyTest) + " ORDER BY c.id";
}

std::int64_t toInt(const std::optional<std::string>& v) {
  return v ? std::stoll(*v) : 0;
}

// A child's results get a new version at every write, drawn at random, so that no two services
// on one database (and no child made later under a reused id) ever give one list's version to
// another. Positive and far from the top: a batch moves a version it did not expect to one more.
std::int64_t freshVersion() {
  thread_local std::mt19937_64 draw{std::random_device{}()};
  return static_cast<std::int64_t>(draw() >> 2) | 1;
}

// Rolls back a transaction that did not reach its commit (a failed statement, an exception).
class WriteTransaction {
 public:
  explicit WriteTransaction(Database& vDb) : mDb(vDb) { mDb.beginWrite(); }
  ~WriteTransaction() {
    if (mOpen) {
      try {
        mDb.rollback();
      } catch (const Database::Failure&) {
        // The connection already dropped the transaction; nothing is left to undo.
      }
    }
  }
  void commit() {
    mDb.commit();
    mOpen = false;
  }

 private:
  Database& mDb;
  bool mOpen = true;
};

// A parent from five columns of a row (id, email, digest, temp_digest, temp_expires), the first
// at vFirst.
Store::Parent parentFrom(Database::Row& vRow, std::size_t vFirst = 0) {
  Store::Parent p;
  p.id = toInt(vRow[vFirst]);
  p.email = std::move(vRow[vFirst + 1]).value_or("");
  p.sealedDigest = std::move(vRow[vFirst + 2]).value_or("");
  p.sealedTemporary = std::move(vRow[vFirst + 3]);
  p.temporaryExpires = toInt(vRow[vFirst + 4]);
  return p;
}

std::optional<std::filesystem::path> sqliteFile(const std::string& vDatabase) {
  if (vDatabase.rfind("sqlite:", 0) != 0) return std::nullopt;
  std::filesystem::path file = vDatabase.substr(7);
  if (file.empty()) throw std::invalid_argument("database: sqlite: needs a file path");
  return file;
}

ConnectionPool::Factory factoryFor(const std::string& vDatabase) {
  // The pool's SQLite connections read, and the system's file cache holds the pages for all of
  // them: each keeps the tree's upper pages and no more. With the default cache of 2 MB each, the
  // many readers grew the service by half under load.
  if (auto file = sqliteFile(vDatabase))
    return [file = *file] {
      auto db = std::make_unique<SqliteDatabase>(file);
      db->executeScript("PRAGMA cache_size = -256");
      return db;
    };
  if (vDatabase.rfind("postgresql://", 0) == 0 || vDatabase.rfind("postgres://", 0) == 0)
    return [vDatabase] { return std::make_unique<PostgresDatabase>(vDatabase); };
  throw std::invalid_argument("database: expected sqlite:PATH or postgresql://...");
}

// Upserts vCount entries from vFrom, one statement a chunk; answers how many rows the guard let
// through.
std::size_t upsertResults(Database& vDb, std::int64_t vChildId,
                          const std::vector<const ResultEntry*>& vEntries, std::size_t vFrom,
                          std::size_t vCount) {
  std::size_t written = 0;
  // Chunks of a power of two rows, so that a connection prepares few distinct statements.
  while (vCount > 0) {
    std::size_t rows = std::bit_floor(vCount);
    std::string sql =
        "INSERT INTO results (child_id, guid, has_score, percent, stamp, star) VALUES ";
    std::vector<Database::Value> params;
    params.reserve(1 + rows * 5);
    params.emplace_back(vChildId);
    for (std::size_t i = 0; i < rows; ++i) {
      const ResultEntry& e = *vEntries[vFrom + i];
      std::size_t n = params.size() + 1;
      if (i > 0) sql += ',';
      sql += "($1, $" + std::to_string(n) + ", $" + std::to_string(n + 1) + ", $" +
             std::to_string(n + 2) + ", $" + std::to_string(n + 3) + ", $" + std::to_string(n + 4) +
             ")";
      params.emplace_back(e.guid);
      params.emplace_back(static_cast<std::int64_t>(e.has_score));
      params.emplace_back(e.percent);
      params.emplace_back(e.timestamp);
      params.emplace_back(static_cast<std::int64_t>(e.star));
    }
    sql +=
        " ON CONFLICT (child_id, guid) DO UPDATE SET has_score = excluded.has_score,"
        " percent = excluded.percent, stamp = excluded.stamp, star = excluded.star"
        " WHERE excluded.stamp > results.stamp RETURNING id";
    written += vDb.query(sql, params).size();
    vFrom += rows;
    vCount -= rows;
  }
  return written;
}

}  // namespace

Store::Store(const std::string& vDatabase, std::size_t vConnections,
             const std::vector<Country>& vCountries, std::size_t vCacheBytes)
    : mPool(factoryFor(vDatabase), vConnections), mCache(vCacheBytes) {
  if (auto file = sqliteFile(vDatabase)) {
    auto writer = std::make_unique<SqliteDatabase>(*file);
    // The checkpointer copies the log back; the writer's commits never wait for it.
    writer->executeScript("PRAGMA wal_autocheckpoint=0");
    mWriter = std::make_unique<WriteQueue>(std::move(writer));
    mCheckpointer = std::make_unique<WalCheckpointer>(*file);
    mFamilyCache = std::make_unique<FamilyCache>(kFamilyBytes);
  }
  createSchema(vCountries);
  // Many requests at once authenticate with AccountSync, a small read each: on PostgreSQL one
  // statement for all of them saves the round trips. SQLite reads in the process itself, where
  // a batch would save nothing.
  if (!mWriter) {
    // A batch looks its ids up through the indexes, whatever the tables' statistics say. The
    // planner would otherwise scan or hash a whole table for a few ids when the statistics are
    // missing or old (a table just filled), and keep that plan: ten times slower. A result batch
    // that moved its children's versions by a hash of the whole children table cost the server
    // more than its rows.
    auto lookups = [vDatabase] {
      return std::make_unique<PostgresDatabase>(
          vDatabase,
          "SET enable_seqscan = off; SET enable_hashjoin = off; SET enable_mergejoin = off");
    };
    mFamilies =
        std::make_unique<ReadBatcher>(lookups, familyRead(" = ANY($1::bigint[])"), kFamilyReaders);
    // A ResultSync whose list is kept needs only its parent and the version: a small read, which
    // goes in batches as AccountSync's does.
    mOwners = std::make_unique<ReadBatcher>(
        lookups,
        "SELECT c.id, c.parent_id, p.email, p.digest, p.temp_digest, p.temp_expires,"
        " c.results_version FROM children c JOIN parents p ON p.id = c.parent_id"
        " WHERE c.id = ANY($1::bigint[])",
        kFamilyReaders);
    mResults = std::make_unique<ResultBatcher>(lookups, kResultWriters);
    // A claim is safe once its statement committed: every other service sees it then, and the
    // table goes to no log anyway (SharedLedger), so the commit need not wait for a flush. One
    // claimer: its commits do not wait, and fewer services' writers meet on the table's pages.
    mShared = std::make_unique<SharedLedger>(
        [vDatabase] {
          return std::make_unique<PostgresDatabase>(
              vDatabase,
              "SET enable_seqscan = off; SET enable_hashjoin = off; SET enable_mergejoin = off;"
              " SET synchronous_commit = off");
        },
        SharedLedger::Limits{});
  }
}

Store::~Store() = default;

void Store::write(const WriteQueue::Write& vWrite) {
  if (mWriter) {
    mWriter->run(vWrite);
    return;
  }
  auto db = mPool.lease();
  WriteTransaction tx(*db);
  vWrite(*db);
  tx.commit();
}

void Store::createSchema(const std::vector<Country>& vCountries) {
  write([&](Database& db) { createSchemaIn(db, vCountries); });
}

void Store::createSchemaIn(Database& db, const std::vector<Country>& vCountries) {
  std::string id(db.identityColumn());
  db.executeScript(
      "CREATE TABLE IF NOT EXISTS meta (key TEXT PRIMARY KEY, value TEXT NOT NULL);"
      "CREATE TABLE IF NOT EXISTS countries (id BIGINT PRIMARY KEY, name TEXT NOT NULL);"
      "CREATE TABLE IF NOT EXISTS parents (id " +
      id +
      ", email TEXT NOT NULL UNIQUE, first_name TEXT NOT NULL, last_name TEXT NOT NULL,"
      " country_id BIGINT NOT NULL, digest TEXT NOT NULL, temp_digest TEXT,"
      " temp_expires BIGINT NOT NULL DEFAULT 0);"
      "CREATE TABLE IF NOT EXISTS children (id " +
      id +
      ", parent_id BIGINT NOT NULL REFERENCES parents(id) ON DELETE CASCADE,"
      " full_name TEXT NOT NULL, results_version BIGINT NOT NULL DEFAULT 0,"
      " synced_at BIGINT NOT NULL DEFAULT 0);"
      "CREATE INDEX IF NOT EXISTS children_parent ON children(parent_id);"
      "CREATE TABLE IF NOT EXISTS results (id " +
      id +
      ", child_id BIGINT NOT NULL REFERENCES children(id) ON DELETE CASCADE,"
      " guid TEXT NOT NULL, has_score INTEGER NOT NULL, percent TEXT NOT NULL,"
      " stamp TEXT NOT NULL, star INTEGER NOT NULL, UNIQUE (child_id, guid))" +
      std::string(db.oftenChangedTable()) +
      ";"
      "CREATE TABLE IF NOT EXISTS access (child_id BIGINT PRIMARY KEY"
      " REFERENCES children(id) ON DELETE CASCADE, unit INTEGER NOT NULL);"
      "CREATE TABLE IF NOT EXISTS token_reservations (parent_id BIGINT PRIMARY KEY"
      " REFERENCES parents(id) ON DELETE CASCADE, until BIGINT NOT NULL);"
      "CREATE TABLE IF NOT EXISTS parent_sessions (secret_hash TEXT PRIMARY KEY,"
      " parent_id BIGINT NOT NULL REFERENCES parents(id) ON DELETE CASCADE,"
      " csrf TEXT NOT NULL, last_seen BIGINT NOT NULL);"
      "CREATE INDEX IF NOT EXISTS parent_sessions_parent ON parent_sessions(parent_id);"
      "CREATE INDEX IF NOT EXISTS parent_sessions_seen ON parent_sessions(last_seen);");
  auto version = db.query("SELECT value FROM meta WHERE key = $1", {std::string("schema")});
  if (version.empty()) {
    db.query("INSERT INTO meta (key, value) VALUES ($1, $2)",
             {std::string("schema"), std::to_string(kSchemaVersion)});
  } else if (auto was = toInt(version[0][0]); was == 1 || was == 2) {
    // The tables were there before; only the children's columns are new.
    if (was == 1)
      db.executeScript("ALTER TABLE children ADD COLUMN results_version BIGINT NOT NULL DEFAULT 0");
    db.executeScript("ALTER TABLE children ADD COLUMN synced_at BIGINT NOT NULL DEFAULT 0");
    db.query("UPDATE meta SET value = $1 WHERE key = $2",
             {std::to_string(kSchemaVersion), std::string("schema")});
  } else if (toInt(version[0][0]) != kSchemaVersion) {
    throw std::runtime_error("database: schema version " + version[0][0].value_or("?") +
                             " is not the version " + std::to_string(kSchemaVersion) +
                             " this service reads");
  }
  for (const auto& c : vCountries)
    db.query("INSERT INTO countries (id, name) VALUES ($1, $2) ON CONFLICT (id) DO NOTHING",
             {c.id, c.name});
}

std::optional<std::int64_t> Store::createParent(const NewParent& vParent) {
  std::vector<Database::Row> rows;
  write([&](Database& db) {
    rows = db.query(
        "INSERT INTO parents (email, first_name, last_name, country_id, digest)"
        " VALUES ($1, $2, $3, $4, $5) ON CONFLICT (email) DO NOTHING RETURNING id",
        {vParent.email, vParent.firstName, vParent.lastName, vParent.countryId,
         vParent.sealedDigest});
  });
  if (rows.empty()) return std::nullopt;
  std::int64_t id = toInt(rows[0][0]);
  if (mFamilyCache) mFamilyCache->added({id, vParent.email, vParent.sealedDigest, {}, 0, {}});
  return id;
}

std::optional<Store::Parent> Store::parentWhere(const char* vColumn, Database::Value vValue) {
  auto db = mPool.lease();
  auto rows = db->query(std::string("SELECT id, email, digest, temp_digest, temp_expires"
                                    " FROM parents WHERE ") +
                            vColumn + " = $1",
                        {std::move(vValue)});
  if (rows.empty()) return std::nullopt;
  return parentFrom(rows[0]);
}

std::shared_ptr<const Store::Parent> Store::familyInMemory(std::int64_t vId) const {
  return mFamilyCache ? mFamilyCache->find(vId) : nullptr;
}

std::optional<Store::Parent> Store::parentWithChildren(std::int64_t vId) {
  if (auto kept = familyInMemory(vId)) return *kept;
  std::uint64_t ticket = mFamilyCache ? mFamilyCache->ticket(vId) : 0;
  std::vector<Database::Row> rows;
  if (mFamilies) {
    rows = mFamilies->read(vId);
  } else {
    static const std::string kOne = familyRead(" = $1");
    auto db = mPool.lease();
    rows = db->query(kOne, {vId});
  }
  if (rows.empty()) return std::nullopt;
  Parent p = parentFrom(rows[0]);
  for (auto& row : rows)
    if (row[5]) p.children.push_back({toInt(row[5]), std::move(row[6]).value_or("")});
  if (mFamilyCache) mFamilyCache->keep(ticket, p);
  return p;
}

std::optional<Store::Parent> Store::parentByEmail(const std::string& vEmail) {
  return parentWhere("email", vEmail);
}

std::optional<Store::Parent> Store::parentById(std::int64_t vId) {
  if (auto kept = familyInMemory(vId))
    return Parent{
        kept->id, kept->email, kept->sealedDigest, kept->sealedTemporary, kept->temporaryExpires,
        {}};
  return parentWhere("id", vId);
}

void Store::writeFamily(std::int64_t vParentId, const WriteQueue::Write& vWrite) {
  // A failed write may have reached the file all the same: the family is read again.
  try {
    write(vWrite);
  } catch (...) {
    if (mFamilyCache) mFamilyCache->drop(vParentId);
    throw;
  }
}

void Store::setDigest(std::int64_t vParentId, const std::string& vSealed) {
  writeFamily(vParentId, [&](Database& db) {
    db.query("UPDATE parents SET digest = $1, temp_digest = NULL, temp_expires = 0 WHERE id = $2",
             {vSealed, vParentId});
    // A new password signs every browser out, as it signs out the other devices.
    db.query("DELETE FROM parent_sessions WHERE parent_id = $1", {vParentId});
  });
  if (mFamilyCache) mFamilyCache->drop(vParentId);
}

void Store::setTemporary(std::int64_t vParentId, const std::optional<std::string>& vSealed,
                         std::int64_t vExpires) {
  Database::Value sealed = vSealed ? Database::Value(*vSealed) : Database::Value(nullptr);
  writeFamily(vParentId, [&](Database& db) {
    db.query("UPDATE parents SET temp_digest = $1, temp_expires = $2 WHERE id = $3",
             {sealed, vExpires, vParentId});
  });
  if (mFamilyCache) mFamilyCache->drop(vParentId);
}

bool Store::hasCountry(std::int64_t vCountryId) {
  auto db = mPool.lease();
  return !db->query("SELECT 1 FROM countries WHERE id = $1", {vCountryId}).empty();
}

std::vector<Store::Child> Store::children(std::int64_t vParentId) {
  auto db = mPool.lease();
  std::vector<Child> out;
  for (auto& row : db->query("SELECT id, full_name FROM children WHERE parent_id = $1 ORDER BY id",
                             {vParentId}))
    out.push_back({toInt(row[0]), row[1].value_or("")});
  return out;
}

std::optional<std::int64_t> Store::createChild(std::int64_t vParentId, const std::string& vName,
                                               std::size_t vLimit) {
  std::optional<std::int64_t> id;
  writeFamily(vParentId, [&](Database& db) {
    // The parent's row is the lock that keeps two concurrent creations under the limit.
    if (db.query(
              std::string("SELECT id FROM parents WHERE id = $1") + std::string(db.lockForUpdate()),
              {vParentId})
            .empty())
      return;
    auto count = db.query("SELECT COUNT(*) FROM children WHERE parent_id = $1", {vParentId});
    if (static_cast<std::size_t>(toInt(count[0][0])) >= vLimit) return;
    auto rows = db.query(
        "INSERT INTO children (parent_id, full_name, results_version) VALUES ($1, $2, $3)"
        " RETURNING id",
        {vParentId, vName, freshVersion()});
    id = toInt(rows[0][0]);
  });
  if (id && mFamilyCache) mFamilyCache->addChild(vParentId, {*id, vName});
  return id;
}

bool Store::deleteChild(std::int64_t vParentId, std::int64_t vChildId) {
  bool deleted = false;
  writeFamily(vParentId, [&](Database& db) {
    deleted = !db.query("DELETE FROM children WHERE id = $1 AND parent_id = $2 RETURNING id",
                        {vChildId, vParentId})
                   .empty();
  });
  if (deleted) mCache.drop(vChildId);
  if (deleted && mFamilyCache) mFamilyCache->removeChild(vParentId, vChildId);
  return deleted;
}

bool Store::ownsChild(std::int64_t vParentId, std::int64_t vChildId) {
  auto db = mPool.lease();
  return !db->query("SELECT 1 FROM children WHERE id = $1 AND parent_id = $2",
                    {vChildId, vParentId})
              .empty();
}

std::vector<ResultEntry> Store::results(std::int64_t vChildId) {
  auto db = mPool.lease();
  std::vector<ResultEntry> out;
  for (auto& row : db->query("SELECT guid, has_score, percent, stamp, star FROM results"
                             " WHERE child_id = $1 ORDER BY id",
                             {vChildId})) {
    ResultEntry& e = out.emplace_back();
    e.guid = std::move(row[0]).value_or("");
    e.has_score = static_cast<int>(toInt(row[1]));
    e.percent = std::move(row[2]).value_or("0");
    e.timestamp = std::move(row[3]).value_or("");
    e.star = static_cast<int>(toInt(row[4]));
  }
  return out;
}

std::optional<Store::ParentAndResults> Store::parentWithResults(std::int64_t vParentId,
                                                                std::int64_t vChildId) {
  auto cached = mCache.find(vChildId);
  // The child's owner and version, where the list is kept; anything else (a list of another
  // version, a child not the parent's) takes the whole read below.
  if (cached && mOwners) {
    auto owner = mOwners->read(vChildId);
    if (!owner.empty() && toInt(owner[0][1]) == vParentId &&
        toInt(owner[0][6]) == cached->version) {
      ParentAndResults out;
      out.parent = parentFrom(owner[0], 1);
      out.resultsVersion = cached->version;
      out.results = ResultCache::unpack(*cached);
      return out;
    }
  }
  auto db = mPool.lease();
  // The parent's row (k = 0) says whether the child is the parent's, and the version of its
  // results; the results (k = 1) come only then, and only when the list kept here is not of that
  // version. The checks run once for the statement, not once a row. The rows are put in order
  // here: sorting them in the statement cost the server more than reading them.
  auto rows = db->query(
      "SELECT 0 AS k, p.id AS o, p.email, p.digest, p.temp_digest, CAST(p.temp_expires AS TEXT),"
      " (SELECT c.results_version FROM children c WHERE c.id = $2 AND c.parent_id = $1)"
      " FROM parents p WHERE p.id = $1"
      " UNION ALL SELECT 1, r.id, r.guid, CAST(r.has_score AS TEXT), r.percent, r.stamp, r.star"
      " FROM results r WHERE r.child_id = $2 AND EXISTS (SELECT 1 FROM children c"
      " WHERE c.id = $2 AND c.parent_id = $1 AND c.results_version <> $3)",
      {vParentId, vChildId, cached ? cached->version : kNoVersion});
  Database::Row* parent = nullptr;
  std::vector<std::pair<std::int64_t, Database::Row*>> byId;
  byId.reserve(rows.size());
  for (auto& row : rows) {
    if (toInt(row[0]) == 0)
      parent = &row;
    else
      byId.emplace_back(toInt(row[1]), &row);
  }
  if (!parent) return std::nullopt;
  ParentAndResults out;
  out.parent = parentFrom(*parent, 1);
  if (!(*parent)[6]) return out;
  out.resultsVersion = toInt((*parent)[6]);
  if (cached && cached->version == out.resultsVersion) {
    out.results = ResultCache::unpack(*cached);
    return out;
  }
  auto earlier = [](const auto& a, const auto& b) { return a.first < b.first; };
  if (!std::is_sorted(byId.begin(), byId.end(), earlier))
    std::sort(byId.begin(), byId.end(), earlier);
  auto& list = out.results.emplace();
  list.reserve(byId.size());
  for (auto& [id, row] : byId) {
    ResultEntry& e = list.emplace_back();
    e.guid = std::move((*row)[2]).value_or("");
    e.has_score = static_cast<int>(toInt((*row)[3]));
    e.percent = std::move((*row)[4]).value_or("0");
    e.timestamp = std::move((*row)[5]).value_or("");
    e.star = static_cast<int>(toInt((*row)[6]));
  }
  mCache.keep(vChildId, out.resultsVersion, list);
  return out;
}

std::vector<ResultEntry> Store::mergeResults(std::int64_t vChildId,
                                             const std::vector<ResultEntry>& vOffered) {
  std::vector<ResultEntry> list = results(vChildId);
  mergeResults(vChildId, list, vOffered);
  return list;
}

void Store::mergeResults(std::int64_t vChildId, std::vector<ResultEntry>& vList,
                         const std::vector<ResultEntry>& vOffered, std::int64_t vVersion,
                         std::int64_t vSyncedAt) {
  // Each guid's newest entry, stored or offered, in the order of the list; only what would win is
  // written, so that a list the service already holds costs no write.
  std::vector<const ResultEntry*> newest;
  newest.reserve(vList.size() + vOffered.size());
  for (const auto& e : vList) newest.push_back(&e);
  std::vector<bool> changed(vList.size(), false);
  // A player sends back the list it was given, with its new results: each offered entry then
  // meets its stored one at the same place, and no map is needed.
  bool sameGuids =
      vOffered.size() == vList.size() &&
      std::equal(vList.begin(), vList.end(), vOffered.begin(),
                 [](const ResultEntry& a, const ResultEntry& b) { return a.guid == b.guid; });
  if (sameGuids) {
    for (std::size_t i = 0; i < vOffered.size(); ++i)
      if (vOffered[i].timestamp > vList[i].timestamp) {
        newest[i] = &vOffered[i];
        changed[i] = true;
      }
  } else {
    // Where each guid stands in the list; the keys are views into the two lists, which stay as
    // they are until the map is done with. A guid offered twice is written once, with its newest
    // entry.
    std::unordered_map<std::string_view, std::size_t> place;
    place.reserve(vList.size() + vOffered.size());
    for (std::size_t i = 0; i < vList.size(); ++i) place.emplace(vList[i].guid, i);
    for (const auto& e : vOffered) {
      auto [it, added] = place.try_emplace(e.guid, newest.size());
      if (added) {
        newest.push_back(&e);
        changed.push_back(true);
      } else if (e.timestamp > newest[it->second]->timestamp) {
        newest[it->second] = &e;
        changed[it->second] = true;
      }
    }
  }
  std::vector<const ResultEntry*> winners;
  for (std::size_t i = 0; i < newest.size(); ++i)
    if (changed[i]) winners.push_back(newest[i]);
  if (winners.empty()) return;

  std::size_t written = 0;
  // Whether the version went from vVersion to the new one in this write, with no write between.
  bool moved = false;
  std::int64_t version = freshVersion();
  if (mResults) {
    auto outcome = mResults->write(vChildId, winners, vVersion, version, vSyncedAt);
    written = outcome.written;
    moved = outcome.moved;
  } else {
    write([&](Database& db) {
      written = 0;
      for (std::size_t from = 0; from < winners.size(); from += kUpsertChunk)
        written += upsertResults(db, vChildId, winners, from,
                                 std::min(kUpsertChunk, winners.size() - from));
      // As in a PostgreSQL batch: a version that moved since the read moves to one more.
      auto after = db.query(
          "UPDATE children SET results_version = CASE WHEN results_version = $1 THEN $2"
          " ELSE $2 + 1 END, synced_at = CASE WHEN synced_at < $4 THEN $4 ELSE synced_at END"
          " WHERE id = $3 RETURNING results_version",
          {vVersion, version, vChildId, vSyncedAt});
      moved = !after.empty() && toInt(after[0][0]) == version;
    });
  }
  // The guard in the statement keeps the rule when another request wrote in between: then the
  // stored list is read again, since it holds an entry this one does not.
  if (written != winners.size()) {
    mCache.drop(vChildId);
    vList = results(vChildId);
    return;
  }
  std::size_t stored = vList.size();
  for (std::size_t i = 0; i < stored; ++i)
    if (changed[i]) vList[i] = *newest[i];
  for (std::size_t i = stored; i < newest.size(); ++i) vList.push_back(*newest[i]);
  // The list is the child's now only when no other write came between its read and this one. A
  // list read at no version never moves: no stored version is kNoVersion.
  if (moved)
    mCache.keep(vChildId, version, vList);
  else
    mCache.drop(vChildId);
}

bool Store::reachable() {
  try {
    auto db = mPool.lease();
    return !db->query("SELECT 1", {}).empty();
  } catch (const std::exception&) {
    return false;
  }
}

std::vector<std::pair<const char*, const BatchCounts*>> Store::batchCounts() const {
  if (!mFamilies) return {};
  return {{"families", &mFamilies->counts()},
          {"owners", &mOwners->counts()},
          {"results", &mResults->counts()},
          {"token_claims", &mShared->counts()}};
}

int Store::accessUnit(std::int64_t vChildId) {
  auto db = mPool.lease();
  auto rows = db->query("SELECT unit FROM access WHERE child_id = $1", {vChildId});
  return rows.empty() ? 1 : static_cast<int>(toInt(rows[0][0]));
}

int Store::raiseAccessUnit(std::int64_t vChildId, int vUnit) {
  int unit = vUnit;
  write([&](Database& db) {
    db.query(
        "INSERT INTO access (child_id, unit) VALUES ($1, $2) ON CONFLICT (child_id)"
        " DO UPDATE SET unit = excluded.unit WHERE excluded.unit > access.unit",
        {vChildId, static_cast<std::int64_t>(vUnit)});
    auto rows = db.query("SELECT unit FROM access WHERE child_id = $1", {vChildId});
    if (!rows.empty()) unit = static_cast<int>(toInt(rows[0][0]));
  });
  return unit;
}

void Store::reserveTokens(std::int64_t vParentId, std::int64_t vUntil) {
  write([&](Database& db) {
    db.query(
        "INSERT INTO token_reservations (parent_id, until) VALUES ($1, $2)"
        " ON CONFLICT (parent_id) DO UPDATE SET until = excluded.until"
        " WHERE excluded.until > token_reservations.until",
        {vParentId, vUntil});
  });
}

std::vector<TokenLedger::Reservation> Store::tokenReservations(std::int64_t vAfter) {
  auto db = mPool.lease();
  std::vector<TokenLedger::Reservation> out;
  for (auto& row :
       db->query("SELECT parent_id, until FROM token_reservations WHERE until > $1", {vAfter}))
    out.push_back({toInt(row[0]), toInt(row[1])});
  return out;
}

std::int64_t Store::lastSync(std::int64_t vChildId) {
  auto db = mPool.lease();
  auto rows = db->query("SELECT synced_at FROM children WHERE id = $1", {vChildId});
  return rows.empty() ? 0 : toInt(rows[0][0]);
}

void Store::createSession(const std::string& vHash, std::int64_t vParentId,
                          const std::string& vCsrf, std::int64_t vNow, std::int64_t vStaleBefore) {
  write([&](Database& db) {
    db.query("DELETE FROM parent_sessions WHERE last_seen < $1", {vStaleBefore});
    db.query(
        "INSERT INTO parent_sessions (secret_hash, parent_id, csrf, last_seen)"
        " VALUES ($1, $2, $3, $4)",
        {vHash, vParentId, vCsrf, vNow});
  });
}

std::optional<Store::Session> Store::session(const std::string& vHash) {
  auto db = mPool.lease();
  auto rows = db->query(
      "SELECT parent_id, csrf, last_seen FROM parent_sessions WHERE secret_hash = $1", {vHash});
  if (rows.empty()) return std::nullopt;
  return Session{toInt(rows[0][0]), rows[0][1].value_or(""), toInt(rows[0][2])};
}

void Store::touchSession(const std::string& vHash, std::int64_t vNow) {
  write([&](Database& db) {
    db.query("UPDATE parent_sessions SET last_seen = $1 WHERE secret_hash = $2 AND last_seen < $1",
             {vNow, vHash});
  });
}

void Store::endSession(const std::string& vHash) {
  write([&](Database& db) {
    db.query("DELETE FROM parent_sessions WHERE secret_hash = $1", {vHash});
  });
}
