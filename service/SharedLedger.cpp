// Claims in batches, one statement and one commit for all the requests that gathered, and the
// failure counts and blocks in tables of their own.
#include "SharedLedger.h"

#include "Crypto.h"

#include <charconv>
#include <chrono>
#include <iostream>
#include <unordered_set>

namespace {

// A parent's time in one number: the parent's id (32 bits) above the time (32 bits unsigned).
std::int64_t packed(std::int64_t vParentId, std::int64_t vAt) {
  return (vParentId << 32) | (vAt & 0xffffffff);
}

// The tables hold digests of the keys: an account's address with the address it was tried from
// is nobody's business on the database, and a digest needs no quoting in an array.
std::string keyDigest(const std::string& vKey) {
  return vKey.empty() ? std::string() : Crypto::sha256Hex(vKey);
}

std::int64_t systemSeconds() {
  return std::chrono::duration_cast<std::chrono::seconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// The claims of a batch go in with one statement, in the order of their keys, so that two
// services claiming the same times never wait for each other crosswise; the rows that went in are
// the claims taken. The same statement reads which of the batch's keys are blocked, so that a
// request whose token is right is still refused on a source that failed too often on another
// service.
constexpr const char* kClaim =
    "WITH claimed AS (INSERT INTO used_tokens (parent_id, at)"
    " SELECT k >> 32, k & 4294967295 FROM unnest($1::bigint[]) AS k ORDER BY k"
    " ON CONFLICT DO NOTHING RETURNING (parent_id << 32) | at AS k)"
    " SELECT 0, CAST(k AS TEXT) FROM claimed"
    " UNION ALL SELECT 1, b.key FROM signin_blocks b"
    " WHERE b.key = ANY($2::text[]) AND b.until > $3";

}  // namespace

SharedLedger::SharedLedger(ConnectionPool::Factory vFactory, Limits vLimits, std::size_t vClaimers)
    : mFactory(vFactory),
      mLimits(vLimits),
      mOwn(vFactory, 1),
      mQueue(
          vClaimers,
          [this](std::unique_ptr<Database>& db, std::vector<Job>& batch) { runBatch(db, batch); },
          [](const std::vector<Job>& batch, const Job&) { return batch.size() < kMaxBatch; }) {
  // Services that start together make the tables one after the other. The used times go to no
  // log: a write of the log for every request, and the locks of several services' claimers on
  // it, had cost more than the claim itself. A crash of the database server empties the table;
  // each service still holds the times it took in its own ledger, and a time older than the
  // minute is refused anyway, so only a token of the last minute replayed to another service
  // right after such a crash gets through. The used times are kept
  // by parent first: claims made at once then go to pages all over the key's index, where by time
  // first they all went to its last page, and the claimers of three services waited for each
  // other's lock on it. The sweep finds the old times through a summary of the time ranges of
  // the table's blocks, which costs the claims next to nothing since the times come in order.
  mOwn.lease()->executeScript(
      "BEGIN; SELECT pg_advisory_xact_lock(7268736);"
      "CREATE UNLOGGED TABLE IF NOT EXISTS used_tokens (parent_id BIGINT NOT NULL,"
      " at BIGINT NOT NULL,"
      " PRIMARY KEY (parent_id, at));"
      "CREATE INDEX IF NOT EXISTS used_tokens_at ON used_tokens USING brin (at);"
      "CREATE TABLE IF NOT EXISTS signin_failures (key TEXT NOT NULL, at BIGINT NOT NULL);"
      "CREATE INDEX IF NOT EXISTS signin_failures_key ON signin_failures(key, at);"
      "CREATE TABLE IF NOT EXISTS signin_blocks (key TEXT PRIMARY KEY, until BIGINT NOT NULL);"
      "COMMIT");
  mSweeper = std::thread([this] { sweepEvery(std::chrono::seconds(10)); });
}

SharedLedger::~SharedLedger() {
  {
    std::lock_guard lock(mMutex);
    mStopping = true;
  }
  mStop.notify_all();
  mSweeper.join();
}

SharedLedger::Claim SharedLedger::claim(std::int64_t vParentId, std::int64_t vAt,
                                        const std::string& vKey, const std::string& vSource,
                                        std::int64_t vNow) {
  return claimLater(vParentId, vAt, vKey, vSource, vNow).get();
}

std::future<SharedLedger::Claim> SharedLedger::claimLater(std::int64_t vParentId, std::int64_t vAt,
                                                          const std::string& vKey,
                                                          const std::string& vSource,
                                                          std::int64_t vNow) {
  Job job{vParentId, vAt, keyDigest(vKey), keyDigest(vSource), vNow, {}};
  auto claim = job.claim.get_future();
  mQueue.push(std::move(job));
  return claim;
}

void SharedLedger::release(std::int64_t vParentId, std::int64_t vAt) {
  auto db = mOwn.lease();
  db->query("DELETE FROM used_tokens WHERE parent_id = $1 AND at = $2", {vParentId, vAt});
}

void SharedLedger::runBatch(std::unique_ptr<Database>& vDb, std::vector<Job>& vBatch) {
  std::vector<Database::Row> rows;
  try {
    if (!vDb) vDb = mFactory();
    std::string ids = "{";
    std::string keys = "{";
    std::int64_t now = 0;
    for (const Job& job : vBatch) {
      if (ids.size() > 1) ids += ',';
      ids += std::to_string(packed(job.parent, job.at));
      for (const std::string* k : {&job.key, &job.source}) {
        if (k->empty()) continue;
        if (keys.size() > 1) keys += ',';
        keys += *k;
      }
      now = std::max(now, job.now);
    }
    ids += '}';
    keys += '}';
    rows = vDb->query(kClaim, {ids, keys, now});
  } catch (...) {
    auto error = std::current_exception();
    for (Job& job : vBatch) job.claim.set_exception(error);
    return;
  }
  std::unordered_set<std::int64_t> claimed;
  std::unordered_set<std::string> blocked;
  for (auto& row : rows) {
    if (row.size() < 2 || !row[0] || !row[1]) continue;
    if (*row[0] == "1") {
      blocked.insert(*row[1]);
      continue;
    }
    std::int64_t k = 0;
    std::from_chars(row[1]->data(), row[1]->data() + row[1]->size(), k);
    claimed.insert(k);
  }
  for (Job& job : vBatch) {
    if (blocked.contains(job.source) || (!job.key.empty() && blocked.contains(job.key)))
      job.claim.set_value(Claim::Blocked);
    else
      job.claim.set_value(claimed.contains(packed(job.parent, job.at)) ? Claim::Used
                                                                       : Claim::Taken);
  }
}

std::int64_t SharedLedger::nextFree(std::int64_t vParentId, std::int64_t vAt) {
  // The next times are looked up one by one through the key: few, where a range of times would
  // read every parent's.
  constexpr std::int64_t kLooked = 64;
  auto db = mOwn.lease();
  auto rows = db->query(
      "SELECT u.at FROM generate_series($2::bigint + 1, $2::bigint + $3) AS t(at)"
      " JOIN used_tokens u ON u.at = t.at AND u.parent_id = $1 ORDER BY u.at",
      {vParentId, vAt, kLooked});
  std::int64_t next = vAt + 1;
  for (auto& row : rows) {
    if (!row[0] || std::stoll(*row[0]) != next) break;
    ++next;
  }
  return next;
}

bool SharedLedger::count(Database& vDb, const std::string& vKey, std::size_t vLimit,
                         std::int64_t vNow) {
  auto limit = static_cast<std::int64_t>(vLimit);
  // A failure is counted only below the limit, so that a flood adds no rows past it.
  auto before = vDb.query(
      "WITH before AS (SELECT COUNT(*) AS n FROM signin_failures WHERE key = $1 AND at > $3),"
      " counted AS (INSERT INTO signin_failures (key, at) SELECT $1, $2 FROM before"
      " WHERE n < $4 RETURNING 1)"
      " SELECT n FROM before",
      {vKey, vNow, vNow - mLimits.windowSeconds, limit});
  std::int64_t n = before.empty() || !before[0][0] ? 0 : std::stoll(*before[0][0]);
  if (n >= limit) return true;
  if (n + 1 < limit) return false;
  // This failure reached the limit: the key stays blocked until the oldest of its last vLimit
  // failures leaves the window, on every service.
  vDb.query(
      "INSERT INTO signin_blocks (key, until) SELECT $1, at + $3 FROM signin_failures"
      " WHERE key = $1 ORDER BY at DESC OFFSET $2 LIMIT 1"
      " ON CONFLICT (key) DO UPDATE SET until = GREATEST(signin_blocks.until, excluded.until)",
      {vKey, limit - 1, mLimits.windowSeconds});
  return false;
}

bool SharedLedger::failed(const std::string& vKey, const std::string& vSource, std::int64_t vNow) {
  auto db = mOwn.lease();
  bool over = false;
  if (!vKey.empty()) over = count(*db, keyDigest(vKey), mLimits.keyLimit, vNow) || over;
  over = count(*db, keyDigest(vSource), mLimits.sourceLimit, vNow) || over;
  return over;
}

bool SharedLedger::blocked(const std::string& vKey, const std::string& vSource, std::int64_t vNow) {
  auto db = mOwn.lease();
  auto rows = db->query("SELECT 1 FROM signin_blocks WHERE key IN ($1, $2) AND until > $3",
                        {keyDigest(vKey), keyDigest(vSource), vNow});
  return !rows.empty();
}

void SharedLedger::succeeded(const std::string& vKey) {
  if (vKey.empty()) return;
  auto db = mOwn.lease();
  db->query(
      "WITH unblocked AS (DELETE FROM signin_blocks WHERE key = $1)"
      " DELETE FROM signin_failures WHERE key = $1",
      {keyDigest(vKey)});
}

void SharedLedger::sweep(std::int64_t vNow) {
  auto db = mOwn.lease();
  db->query("DELETE FROM used_tokens WHERE at < $1", {vNow - mLimits.keepSeconds});
  db->query("DELETE FROM signin_failures WHERE at <= $1", {vNow - mLimits.windowSeconds});
  db->query("DELETE FROM signin_blocks WHERE until <= $1", {vNow});
}

void SharedLedger::sweepEvery(std::chrono::seconds vPeriod) {
  std::unique_lock lock(mMutex);
  while (!mStop.wait_for(lock, vPeriod, [&] { return mStopping; })) {
    lock.unlock();
    try {
      sweep(systemSeconds());
    } catch (const std::exception& error) {
      // The next sweep tries again; until then the tables only hold a few more rows.
      std::cerr << "ovan-service: sweeping the used tokens failed: " << error.what() << "\n";
    }
    lock.lock();
  }
}
