// The service's data behind one interface, on SQLite or PostgreSQL alike: parents with their
// sealed digests, children, result entries and progress. Every statement is parameterised. Reads
// go to a pool of connections; on PostgreSQL the read that authenticates AccountSync is batched.
// On SQLite every write goes through the file's one writer, which commits many requests' writes
// together, and the families are kept in memory. The lists ResultSync answers are kept between
// syncs while their version holds.
#pragma once

#include "ConnectionPool.h"
#include "ReadBatcher.h"
#include "ResultBatcher.h"
#include "ResultCache.h"
#include "ResultEntry.h"
#include "SharedLedger.h"
#include "TokenLedger.h"
#include "WalCheckpointer.h"
#include "WriteQueue.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class FamilyCache;

class Store {
 public:
  struct Child {
    std::int64_t id = 0;
    std::string fullName;
  };
  struct Parent {
    std::int64_t id = 0;
    std::string email;
    std::string sealedDigest;
    std::optional<std::string> sealedTemporary;
    std::int64_t temporaryExpires = 0;
    // Filled by parentWithChildren only.
    std::vector<Child> children;
  };
  struct NewParent {
    std::string email;
    std::string firstName;
    std::string lastName;
    std::int64_t countryId = 0;
    std::string sealedDigest;
  };
  struct Country {
    std::int64_t id = 0;
    std::string name;
  };

  // "sqlite:PATH" or a PostgreSQL connection text ("postgresql://..." or "postgres://...").
  // Creates the schema and the country table when they are missing, and brings an older schema up
  // to date. Keeps up to vCacheBytes of result lists in memory.
  Store(const std::string& vDatabase, std::size_t vConnections,
        const std::vector<Country>& vCountries, std::size_t vCacheBytes = kCacheBytes);

  ~Store();
  Store(const Store&) = delete;
  Store& operator=(const Store&) = delete;

  static constexpr std::size_t kCacheBytes = std::size_t(128) << 20;
  // The families a SQLite file's service keeps in memory: some 300 bytes each.
  static constexpr std::size_t kFamilyBytes = std::size_t(64) << 20;

  // Nothing when the address is taken.
  std::optional<std::int64_t> createParent(const NewParent& vParent);
  std::optional<Parent> parentByEmail(const std::string& vEmail);
  std::optional<Parent> parentById(std::int64_t vId);
  // The parent and its children in one read, for the commands that answer with both.
  std::optional<Parent> parentWithChildren(std::int64_t vId);
  // The parent with its children when they are in memory; nothing otherwise, and nothing is read.
  // Only a SQLite file's service keeps them: it alone writes the file, where on PostgreSQL other
  // services may change a family at any time.
  std::shared_ptr<const Parent> familyInMemory(std::int64_t vId) const;
  // Sets the digest and drops any temporary password, and ends the parent's page sessions.
  void setDigest(std::int64_t vParentId, const std::string& vSealed);
  void setTemporary(std::int64_t vParentId, const std::optional<std::string>& vSealed,
                    std::int64_t vExpires);
  bool hasCountry(std::int64_t vCountryId);

  std::vector<Child> children(std::int64_t vParentId);
  // Nothing when the parent already has vLimit children.
  std::optional<std::int64_t> createChild(std::int64_t vParentId, const std::string& vName,
                                          std::size_t vLimit);
  bool deleteChild(std::int64_t vParentId, std::int64_t vChildId);
  bool ownsChild(std::int64_t vParentId, std::int64_t vChildId);

  std::vector<ResultEntry> results(std::int64_t vChildId);
  struct ParentAndResults {
    Parent parent;
    // Nothing when the child is not the parent's.
    std::optional<std::vector<ResultEntry>> results;
    // The version of the child's results the list is; every write of them gives a new one.
    std::int64_t resultsVersion = kNoVersion;
  };
  // A version that no list has.
  static constexpr std::int64_t kNoVersion = -1;
  // The parent and the child's results in one read, for ResultSync, which checks the parent's
  // token before it uses the results; nothing when the parent is not known.
  std::optional<ParentAndResults> parentWithResults(std::int64_t vParentId, std::int64_t vChildId);
  // One entry per guid; an offered entry replaces the stored one only when its timestamp is
  // newer. Answers the stored list after the merge, in the order the entries first came.
  std::vector<ResultEntry> mergeResults(std::int64_t vChildId,
                                        const std::vector<ResultEntry>& vOffered);
  // The same, given the list as read from the store at vVersion, which becomes the list after the
  // merge.
  // vSyncedAt (the service's time) is kept as the child's last sync when the merge writes.
  void mergeResults(std::int64_t vChildId, std::vector<ResultEntry>& vList,
                    const std::vector<ResultEntry>& vOffered, std::int64_t vVersion = kNoVersion,
                    std::int64_t vSyncedAt = 0);
  // The service's time of the last sync that brought the child new results; 0 for none.
  std::int64_t lastSync(std::int64_t vChildId);
  // Keeps, across restarts, that the parent may have used request times up to vUntil; the bound
  // only grows.
  void reserveTokens(std::int64_t vParentId, std::int64_t vUntil);
  // The reservations that reach past vAfter.
  std::vector<TokenLedger::Reservation> tokenReservations(std::int64_t vAfter);
  // A signed-in parent's session on the parents' pages, found by the hash of its secret.
  struct Session {
    std::int64_t parentId = 0;
    std::string csrf;
    std::int64_t lastSeen = 0;
  };
  // Also drops the sessions last seen before vStaleBefore.
  void createSession(const std::string& vHash, std::int64_t vParentId, const std::string& vCsrf,
                     std::int64_t vNow, std::int64_t vStaleBefore);
  std::optional<Session> session(const std::string& vHash);
  void touchSession(const std::string& vHash, std::int64_t vNow);
  void endSession(const std::string& vHash);
  // The token claims and failure counts shared with the other services on the database;
  // PostgreSQL only (a SQLite file has one service).
  SharedLedger* shared() { return mShared.get(); }
  // Whether the database answers a statement now.
  bool reachable();
  // The pool's connections and the batches, for the metrics.
  ConnectionPool& pool() { return mPool; }
  // Each kind of batch with its counts; empty on SQLite.
  std::vector<std::pair<const char*, const BatchCounts*>> batchCounts() const;

  // The unit the child has reached; 1 for a child with none stored.
  int accessUnit(std::int64_t vChildId);
  // Progress never goes back: answers the larger of the stored and the offered unit.
  int raiseAccessUnit(std::int64_t vChildId, int vUnit);

 private:
  void createSchema(const std::vector<Country>& vCountries);
  static void createSchemaIn(Database& vDb, const std::vector<Country>& vCountries);
  std::optional<Parent> parentWhere(const char* vColumn, Database::Value vValue);
  // Runs vWrite in a transaction and returns once it is committed.
  void write(const WriteQueue::Write& vWrite);
  // The same for a write that changes the parent's family, which is no longer kept in memory when
  // the write fails.
  void writeFamily(std::int64_t vParentId, const WriteQueue::Write& vWrite);

  ConnectionPool mPool;
  // Lists as read at a version, so that ResultSync reads the rows only when the version moved.
  ResultCache mCache;
  // SQLite only.
  std::unique_ptr<FamilyCache> mFamilyCache;
  // The parents and their children, many in one statement; PostgreSQL only.
  std::unique_ptr<ReadBatcher> mFamilies;
  // Children's owners, with their rows, and results versions, many in one statement; PostgreSQL
  // only.
  std::unique_ptr<ReadBatcher> mOwners;
  // The results many requests write, in one statement; PostgreSQL only.
  std::unique_ptr<ResultBatcher> mResults;
  std::unique_ptr<SharedLedger> mShared;
  std::unique_ptr<WriteQueue> mWriter;             // SQLite only
  std::unique_ptr<WalCheckpointer> mCheckpointer;  // SQLite only
};
