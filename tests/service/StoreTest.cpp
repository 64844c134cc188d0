// The storage interface on both backends: the same cases on an SQLite file and, when
// OVAN_TEST_POSTGRES names a server, on PostgreSQL in a schema of the test's own.
#include "Countries.h"
#include "PostgresDatabase.h"
#include "PostgresSchema.h"
#include "SqliteDatabase.h"
#include "Store.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>

namespace {

// Runs each case against a Store on a database of its own. SetUp only settles the connection
// string in mDatabase; the Store is opened by the first store() call, so a case can first lay out
// old tables through connect(), and reopen() makes the next call start from what was saved. Cases
// about several services open a second Store on the same string. Results are written by a read
// followed by a merge that carries the version read, and the checks compare the merge's answer
// with later reads.
class StoreTest : public testing::TestWithParam<std::string> {
 protected:
  // A skip here keeps the test body from running, but TearDown still runs; its resets do nothing
  // on pointers that were never set.
  void SetUp() override {
    if (GetParam() == "sqlite") {
      mDatabase = "sqlite:" + (mFolder.path() / "store.db").string();
      return;
    }
    std::string server = PostgresSchema::server();
    if (server.empty()) GTEST_SKIP() << "OVAN_TEST_POSTGRES is not set";
    mSchema = std::make_unique<PostgresSchema>(server);
    mDatabase = mSchema->connection();
  }
  // The store closes before the schema object goes, because its connections work inside that
  // schema.
  void TearDown() override {
    mStore.reset();
    mSchema.reset();
  }

  // Opened on first use and without a lock: a test that starts threads must have called this on
  // its own thread before, as the parent() call at its start does.
  Store& store() {
    if (!mStore) mStore = std::make_unique<Store>(mDatabase, 8, Countries::seed());
    return *mStore;
  }
  // Only closes the store; the next store() call opens a new one on the same database, so nothing
  // held in memory carries over.
  void reopen() { mStore.reset(); }

  // The address must be new to the database: createParent gives an empty optional for one already
  // there, and this dereferences it unchecked.
  std::int64_t parent(const std::string& vEmail) {
    return *store().createParent({vEmail, "A", "B", 1, "sealed"});
  }
  // The score fields are the same for each entry, so a test tells entries apart by guid, stamp and
  // star.
  static ResultEntry entry(const std::string& vGuid, const std::string& vStamp, int vStar) {
    ResultEntry e;
    e.guid = vGuid;
    e.has_score = 1;
    e.percent = "50.5";
    e.timestamp = vStamp;
    e.star = vStar;
    return e;
  }

  // A connection of the test's own to the store's database.
  std::unique_ptr<Database> connect() {
    // Cuts off the seven characters of "sqlite:", leaving the file's path.
    if (GetParam() == "sqlite") return std::make_unique<SqliteDatabase>(mDatabase.substr(7));
    return std::make_unique<PostgresDatabase>(mDatabase);
  }
  // One ResultSync's work: the read, then the merge against it; answers the list after.
  static std::vector<ResultEntry> sync(Store& vStore, std::int64_t vParent, std::int64_t vChild,
                                       const std::vector<ResultEntry>& vOffered) {
    // The parent must exist and the child must be theirs; otherwise there is no record or no list
    // to dereference.
    auto read = vStore.parentWithResults(vParent, vChild);
    // The merge brings the list it is handed up to date in place, which is why the same list can
    // be returned as the state after it.
    vStore.mergeResults(vChild, *read->results, vOffered, read->resultsVersion);
    return *read->results;
  }
  static std::vector<std::string> guidsAndStars(const std::vector<ResultEntry>& vList) {
    std::vector<std::string> out;
    // Guid and star run together, so an entry A with star 3 reads "A3" and a whole list compares
    // in one line, order included.
    for (const auto& e : vList) out.push_back(e.guid + std::to_string(e.star));
    return out;
  }

  TempFolder mFolder;
  std::unique_ptr<PostgresSchema> mSchema;
  // Either "sqlite:" and a path or a PostgreSQL connection string; a second Store given the same
  // string works on the same data.
  std::string mDatabase;
  std::unique_ptr<Store> mStore;
};

TEST_P(StoreTest, ParentsByAddressAndIdentifier) {
  std::int64_t id = parent("a@example.org");
  // The address alone decides: other names, country and digest do not make a second parent.
  EXPECT_FALSE(store().createParent({"a@example.org", "C", "D", 2, "other"}));
  auto byEmail = store().parentByEmail("a@example.org");
  ASSERT_TRUE(byEmail);
  EXPECT_EQ(byEmail->id, id);
  EXPECT_EQ(byEmail->sealedDigest, "sealed");
  EXPECT_FALSE(store().parentByEmail("b@example.org"));
  // An address that would break a spliced statement is only a value.
  EXPECT_FALSE(store().parentByEmail("' OR '1'='1"));

  store().setTemporary(id, std::string("temp"), 1234);
  EXPECT_EQ(store().parentById(id)->sealedTemporary, "temp");
  // Setting a new digest also drops the temporary one, so a temporary password does not outlive
  // the change.
  store().setDigest(id, "fresh");
  auto after = store().parentById(id);
  EXPECT_EQ(after->sealedDigest, "fresh");
  EXPECT_FALSE(after->sealedTemporary);
  EXPECT_TRUE(store().hasCountry(19));
  EXPECT_FALSE(store().hasCountry(999));
}

TEST_P(StoreTest, AtMostThreeChildrenEvenWhenCreatedTogether) {
  std::int64_t id = parent("c@example.org");
  // Eight threads compete for three places. The limit has to be checked and the child added as one
  // step; with a separate count and insert, two threads could both see two children and both add
  // one.
  std::vector<std::thread> threads;
  std::atomic<int> created{0};
  for (int i = 0; i < 8; ++i)
    threads.emplace_back([&, i] {
      if (store().createChild(id, "child " + std::to_string(i), 3)) ++created;
    });
  // The counter and the list are final only once each thread has ended.
  for (auto& t : threads) t.join();
  EXPECT_EQ(created.load(), 3);
  EXPECT_EQ(store().children(id).size(), 3u);
  auto withChildren = store().parentWithChildren(id);
  ASSERT_TRUE(withChildren);
  EXPECT_EQ(withChildren->email, "c@example.org");
  ASSERT_EQ(withChildren->children.size(), 3u);
  EXPECT_EQ(withChildren->children[0].id, store().children(id)[0].id);
  std::int64_t other = parent("d@example.org");
  // A parent without children is found with an empty list, while an id that belongs to no parent
  // gives no record at all.
  ASSERT_TRUE(store().parentWithChildren(other));
  EXPECT_TRUE(store().parentWithChildren(other)->children.empty());
  EXPECT_FALSE(store().parentWithChildren(other + 1000));
  // The id is a real child's, but the parent is not its own, so nothing may be deleted.
  EXPECT_FALSE(store().deleteChild(other, store().children(id)[0].id));
  EXPECT_TRUE(store().deleteChild(id, store().children(id)[0].id));
  EXPECT_EQ(store().children(id).size(), 2u);
}

TEST_P(StoreTest, ResultsMergeNewestWinsAndSurviveReopening) {
  std::int64_t child = *store().createChild(parent("e@example.org"), "Kim", 3);
  store().mergeResults(
      child, {entry("A", "2024-01-01 10:00:00", 1), entry("B", "2024-01-01 10:00:00", 2)});
  // The offer comes in another order than the stored list and holds C twice, its newer entry
  // first, so neither place in the list nor coming last may decide.
  auto merged = store().mergeResults(
      child, {entry("B", "2024-01-01 10:00:00", 0), entry("A", "2024-01-02 10:00:00", 3),
              entry("C", "2023-12-31 10:00:00", 1), entry("C", "2023-12-30 10:00:00", 2)});
  ASSERT_EQ(merged.size(), 3u);
  EXPECT_EQ(merged[0].guid, "A");
  EXPECT_EQ(merged[0].star, 3);  // newer
  EXPECT_EQ(merged[1].star, 2);  // same time: the stored entry stays
  EXPECT_EQ(merged[2].star, 1);  // of two offered, the newer
  EXPECT_EQ(merged[0].percent, "50.5");
  // From here the list has to come from the database, not from the answer of the merge.
  reopen();
  EXPECT_EQ(store().results(child).size(), 3u);
  EXPECT_EQ(store().results(child)[0].timestamp, "2024-01-02 10:00:00");
}

// The list sent back in the order it was given: each entry meets its stored one in place.
TEST_P(StoreTest, AListSentBackInItsOwnOrderKeepsTheNewestOfEachEntry) {
  std::int64_t child = *store().createChild(parent("f@example.org"), "Kim", 3);
  store().mergeResults(child,
                       {entry("A", "2024-01-02 10:00:00", 1), entry("B", "2024-01-02 10:00:00", 1),
                        entry("C", "2024-01-02 10:00:00", 1)});
  // One entry of each kind against a stored stamp of 2 January: A is a day older, B equal and C a
  // day newer. Each offers star 2 against a stored 1, so the star shows which entry won.
  auto merged = store().mergeResults(
      child, {entry("A", "2024-01-01 10:00:00", 2), entry("B", "2024-01-02 10:00:00", 2),
              entry("C", "2024-01-03 10:00:00", 2)});
  auto read = store().results(child);
  ASSERT_EQ(merged.size(), 3u);
  ASSERT_EQ(read.size(), 3u);
  // The merge's answer and a later read must agree entry by entry, order included.
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(merged[i].guid, read[i].guid);
    EXPECT_EQ(merged[i].star, read[i].star) << read[i].guid;
  }
  EXPECT_EQ(read[0].star, 1);  // older: the stored entry stays
  EXPECT_EQ(read[1].star, 1);  // same time: the stored entry stays
  EXPECT_EQ(read[2].star, 2);  // newer
  EXPECT_EQ(read[2].timestamp, "2024-01-03 10:00:00");
}

TEST_P(StoreTest, ParentWithResultsTellsAnotherParentsChildFromNoResults) {
  std::int64_t id = parent("h@example.org");
  std::int64_t child = *store().createChild(id, "Kim", 3);
  std::int64_t other = parent("i@example.org");
  store().setTemporary(id, std::string("temp"), 1234);

  // A child of this parent with nothing stored yet: the results are present but empty, which is a
  // different answer from no results at all.
  auto none = store().parentWithResults(id, child);
  ASSERT_TRUE(none);
  EXPECT_EQ(none->parent.id, id);
  EXPECT_EQ(none->parent.email, "h@example.org");
  EXPECT_EQ(none->parent.sealedDigest, "sealed");
  EXPECT_EQ(none->parent.sealedTemporary, "temp");
  EXPECT_EQ(none->parent.temporaryExpires, 1234);
  ASSERT_TRUE(none->results);
  EXPECT_TRUE(none->results->empty());

  // The parent is found, so the record is there; the missing list alone says that the child is not
  // theirs.
  auto notTheirs = store().parentWithResults(other, child);
  ASSERT_TRUE(notTheirs);
  EXPECT_EQ(notTheirs->parent.id, other);
  EXPECT_FALSE(notTheirs->results);
  // A child id that does not exist answers just like another parent's child, while an unknown
  // parent, as below, gives no record.
  EXPECT_FALSE(store().parentWithResults(id, child + 1000)->results);
  EXPECT_FALSE(store().parentWithResults(other + 1000, child));

  // The results keep the order they first came in, whatever the guids.
  store().mergeResults(
      child, {entry("B", "2024-01-01 10:00:00", 1), entry("A", "2024-01-01 10:00:00", 2)});
  auto two = store().parentWithResults(id, child);
  ASSERT_TRUE(two && two->results);
  ASSERT_EQ(two->results->size(), 2u);
  // B was offered first, so it stays ahead of A; sorting by guid would turn them round.
  EXPECT_EQ(two->results->at(0).guid, "B");
  EXPECT_EQ(two->results->at(1).guid, "A");
  EXPECT_EQ(two->results->at(1).star, 2);
  EXPECT_EQ(two->results->at(1).percent, "50.5");
  EXPECT_EQ(two->results->at(1).has_score, 1);
  EXPECT_EQ(two->results->at(1).timestamp, "2024-01-01 10:00:00");

  // A newer B is a new row version on PostgreSQL, stored after A's: the order stays the first.
  store().mergeResults(child, {entry("B", "2024-01-02 10:00:00", 3)});
  auto again = store().parentWithResults(id, child);
  ASSERT_TRUE(again && again->results);
  ASSERT_EQ(again->results->size(), 2u);
  EXPECT_EQ(again->results->at(0).guid, "B");
  EXPECT_EQ(again->results->at(0).star, 3);
  EXPECT_EQ(again->results->at(1).guid, "A");
}

// Long lists go out in several statements; a guid offered twice is written once, with its newest
// entry, and the answer is what a fresh read finds.
TEST_P(StoreTest, LongListsMergeWhole) {
  std::int64_t child = *store().createChild(parent("j@example.org"), "Kim", 3);
  // Counting from 1000 keeps the names equally long: 7 gives "G1007" and 299 gives "G1299".
  auto guid = [](int i) { return "G" + std::to_string(1000 + i); };
  std::vector<ResultEntry> first;
  for (int i = 0; i < 300; ++i) first.push_back(entry(guid(i), "2024-01-01 10:00:00", 1));
  EXPECT_EQ(store().mergeResults(child, first).size(), 300u);
  std::vector<ResultEntry> second;
  // Only even numbers get a newer entry, 150 in all; the odd ones must come through the merge
  // untouched.
  for (int i = 0; i < 300; i += 2) second.push_back(entry(guid(i), "2024-01-02 10:00:00", 2));
  // Number 7 is odd, so these two are its only new entries. The one of 4 January wins although its
  // star is 0: the time decides, not the better star.
  second.push_back(entry(guid(7), "2024-01-03 10:00:00", 3));
  second.push_back(entry(guid(7), "2024-01-04 10:00:00", 0));
  second.push_back(entry("NEW", "2024-01-05 10:00:00", 3));
  auto merged = store().mergeResults(child, second);
  auto read = store().results(child);
  // The 300 stored guids and NEW; the second entry for number 7 adds no row.
  ASSERT_EQ(merged.size(), 301u);
  ASSERT_EQ(read.size(), merged.size());
  for (std::size_t i = 0; i < read.size(); ++i) {
    EXPECT_EQ(read[i].guid, merged[i].guid);
    EXPECT_EQ(read[i].timestamp, merged[i].timestamp);
    EXPECT_EQ(read[i].star, merged[i].star);
  }
  // Number 0 was renewed, number 1 was not, and number 7 holds its newest entry. Each keeps its
  // first place, and NEW follows at index 300.
  EXPECT_EQ(read[0].star, 2);
  EXPECT_EQ(read[1].star, 1);
  EXPECT_EQ(read[7].star, 0);
  EXPECT_EQ(read[7].timestamp, "2024-01-04 10:00:00");
  EXPECT_EQ(read[300].guid, "NEW");
}

TEST_P(StoreTest, ConcurrentMergesKeepTheNewest) {
  std::int64_t child = *store().createChild(parent("f@example.org"), "Kim", 3);
  std::vector<std::thread> threads;
  // The threads offer the same guid with seconds 0, 7, 14 and so on up to 49. In whatever order
  // they get through, 49 must remain; a merge that wrote over a row it had read too early could
  // leave an older one.
  for (int i = 0; i < 8; ++i)
    threads.emplace_back([&, i] {
      char stamp[32];
      std::snprintf(stamp, sizeof stamp, "2024-01-01 10:00:%02d", i * 7);
      store().mergeResults(child, {entry("A", stamp, i % 4)});
    });
  for (auto& t : threads) t.join();
  auto stored = store().results(child);
  // Several threads may find no A yet, but their inserts must still end in a single row.
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0].timestamp, "2024-01-01 10:00:49");
}

TEST_P(StoreTest, ProgressNeverGoesBackAndLeavesWithTheChild) {
  std::int64_t id = parent("g@example.org");
  std::int64_t child = *store().createChild(id, "Kim", 3);
  // A child with no stored progress reads as unit 1.
  EXPECT_EQ(store().accessUnit(child), 1);
  EXPECT_EQ(store().raiseAccessUnit(child, 9), 9);
  // Asking for a lower unit is no error: the answer is the unit in force, still 9.
  EXPECT_EQ(store().raiseAccessUnit(child, 4), 9);
  store().mergeResults(child, {entry("A", "2024-01-01 10:00:00", 1)});
  ASSERT_TRUE(store().deleteChild(id, child));
  // The deleted child's id reads like one that never had progress, so its unit went with it and
  // not just its results.
  EXPECT_EQ(store().accessUnit(child), 1);
  EXPECT_TRUE(store().results(child).empty());
}

// A list kept between syncs is used only while no one else wrote: here a second service on the
// same database.
TEST_P(StoreTest, AListKeptBetweenSyncsGivesWayToAnotherServicesWrite) {
  std::int64_t id = parent("k@example.org");
  std::int64_t child = *store().createChild(id, "Kim", 3);
  // A store with its own memory on the same data, standing in for the second service.
  Store other(mDatabase, 2, Countries::seed());
  using Guids = std::vector<std::string>;

  EXPECT_EQ(guidsAndStars(sync(store(), id, child, {entry("A", "2024-01-01 10:00:00", 1)})),
            Guids{"A1"});
  // Read here before the other service writes, merged after it did.
  auto stale = store().parentWithResults(id, child);
  // The other store replaces A and adds B, so the list and version in stale, and whatever store()
  // kept from its first sync, are now out of date.
  EXPECT_EQ(guidsAndStars(
                sync(other, id, child,
                     {entry("A", "2024-01-02 10:00:00", 3), entry("B", "2024-01-02 10:00:00", 2)})),
            (Guids{"A3", "B2"}));
  // store() last saw A1 by its own sync; answering from that list would miss the other store's
  // write.
  EXPECT_EQ(guidsAndStars(*store().parentWithResults(id, child)->results), (Guids{"A3", "B2"}));

  // The list handed in still says A1 and carries the old version. The merge must notice and start
  // from the stored rows: C is added, and A3 and B2 are neither lost nor put back to what stale
  // holds.
  store().mergeResults(child, *stale->results, {entry("C", "2024-01-03 10:00:00", 0)},
                       stale->resultsVersion);
  EXPECT_EQ(guidsAndStars(*store().parentWithResults(id, child)->results),
            (Guids{"A3", "B2", "C0"}));
  EXPECT_EQ(guidsAndStars(*other.parentWithResults(id, child)->results), (Guids{"A3", "B2", "C0"}));

  // A list unchanged since its last sync answers as stored.
  EXPECT_EQ(guidsAndStars(sync(store(), id, child, {entry("B", "2024-01-01 10:00:00", 0)})),
            (Guids{"A3", "B2", "C0"}));
  EXPECT_EQ(guidsAndStars(store().results(child)), (Guids{"A3", "B2", "C0"}));
}

// A SQLite file's service is the file's only writer and keeps its families in memory; on
// PostgreSQL another service may write a family at any time, so each read goes to the database.
TEST_P(StoreTest, AFamilyReadsAsItWasLastWrittenByAnyService) {
  std::int64_t id = parent("f@example.org");
  bool sqlite = GetParam() == "sqlite";
  // SQLite gets no second store here, since a family kept in memory is right only while one store
  // does the writing.
  std::unique_ptr<Store> other =
      sqlite ? nullptr : std::make_unique<Store>(mDatabase, 2, Countries::seed());
  Store& writer = sqlite ? store() : *other;
  // Reads through store() even when the other store wrote, so on PostgreSQL an answer from memory
  // would show up as old names.
  auto names = [&] {
    std::vector<std::string> out;
    auto family = store().parentWithChildren(id);
    for (const auto& c : family->children) out.push_back(c.fullName);
    return out;
  };
  using Names = std::vector<std::string>;
  EXPECT_EQ(names(), Names{});
  // The read just before has put the family in memory on SQLite; on PostgreSQL nothing may be
  // kept, so the pointer is null.
  EXPECT_EQ(store().familyInMemory(id) != nullptr, sqlite);
  std::int64_t kim = *writer.createChild(id, "Kim", 3);
  writer.createChild(id, "Lee", 3);
  EXPECT_EQ(names(), (Names{"Kim", "Lee"}));
  ASSERT_TRUE(writer.deleteChild(id, kim));
  EXPECT_EQ(names(), Names{"Lee"});
  writer.setTemporary(id, "temporary", 99);
  EXPECT_EQ(store().parentById(id)->sealedTemporary, "temporary");
  // Both ways of reading must show the new digest and no longer the temporary one, so a family in
  // memory has to follow each write.
  writer.setDigest(id, "new");
  EXPECT_EQ(store().parentWithChildren(id)->sealedDigest, "new");
  EXPECT_EQ(store().parentById(id)->sealedDigest, "new");
  EXPECT_FALSE(store().parentById(id)->sealedTemporary);
  // parentById leaves the children out, although Lee is still there; parentWithChildren is the
  // call that fills them.
  EXPECT_TRUE(store().parentById(id)->children.empty());
  EXPECT_EQ(store().familyInMemory(id) != nullptr, sqlite);
}

// SQLite gives a new child the id of the last one deleted.
TEST_P(StoreTest, AChildMadeAfterADeletedOneStartsWithNoResults) {
  std::int64_t id = parent("l@example.org");
  std::int64_t child = *store().createChild(id, "Kim", 3);
  // The sync gives the store a list it may keep for this child id, and the deletion must do away
  // with that too.
  sync(store(), id, child, {entry("A", "2024-01-01 10:00:00", 1)});
  ASSERT_EQ(store().parentWithResults(id, child)->results->size(), 1u);
  ASSERT_TRUE(store().deleteChild(id, child));
  std::int64_t next = *store().createChild(id, "Sam", 3);
  // With the same id in use again, a list kept for Kim would turn up as Sam's. The ids are
  // compared on SQLite alone, as PostgreSQL's identity column does not hand out an old one again.
  if (GetParam() == "sqlite") {
    EXPECT_EQ(next, child);
  }
  EXPECT_TRUE(store().parentWithResults(id, next)->results->empty());
}

TEST_P(StoreTest, TokenReservationsOnlyGrowAndSurviveReopening) {
  std::int64_t a = parent("ta@example.org");
  std::int64_t b = parent("tb@example.org");
  store().reserveTokens(a, 1000);
  // Lower than the 1000 already reserved, so it changes nothing; the later 1100 does raise it.
  store().reserveTokens(a, 900);
  store().reserveTokens(b, 500);
  store().reserveTokens(a, 1100);
  reopen();
  // The parameter is a time: a's reservation until 1100 reaches past 600, while b's until 500 does
  // not and is left out.
  auto kept = store().tokenReservations(600);
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(kept[0].parentId, a);
  EXPECT_EQ(kept[0].until, 1100);
  // Asked with an earlier time, b's reservation is back in the list, so the call before only
  // filtered and deleted nothing.
  EXPECT_EQ(store().tokenReservations(100).size(), 2u);
}

TEST_P(StoreTest, ADatabaseOfTheFirstSchemaIsBroughtUpToDate) {
  {
    // The old tables must be there before the first store() call, because opening the store is
    // what upgrades them. The block closes this connection first.
    auto db = connect();
    // The type of a generated id differs between the backends, so the script takes it from the
    // connection.
    std::string id(db->identityColumn());
    db->executeScript(
        "CREATE TABLE meta (key TEXT PRIMARY KEY, value TEXT NOT NULL);"
        "INSERT INTO meta VALUES ('schema', '1');"
        "CREATE TABLE parents (id " +
        id +
        ", email TEXT NOT NULL UNIQUE, first_name TEXT NOT NULL, last_name TEXT NOT NULL,"
        " country_id BIGINT NOT NULL, digest TEXT NOT NULL, temp_digest TEXT,"
        " temp_expires BIGINT NOT NULL DEFAULT 0);"
        "CREATE TABLE children (id " +
        id +
        ", parent_id BIGINT NOT NULL REFERENCES parents(id) ON DELETE CASCADE,"
        " full_name TEXT NOT NULL);"
        "CREATE TABLE results (id " +
        id +
        ", child_id BIGINT NOT NULL REFERENCES children(id) ON DELETE CASCADE,"
        " guid TEXT NOT NULL, has_score INTEGER NOT NULL, percent TEXT NOT NULL,"
        " stamp TEXT NOT NULL, star INTEGER NOT NULL, UNIQUE (child_id, guid));"
        "INSERT INTO parents (id, email, first_name, last_name, country_id, digest)"
        " VALUES (5, 'm@example.org', 'A', 'B', 1, 'sealed');"
        "INSERT INTO children (id, parent_id, full_name) VALUES (6, 5, 'Kim');"
        "INSERT INTO results (child_id, guid, has_score, percent, stamp, star)"
        " VALUES (6, 'A', 1, '10', '2024-01-01 10:00:00', 2)");
  }
  // The old row A2 must survive the upgrade, and a merge with a version must work on a child row
  // made before versions were kept.
  EXPECT_EQ(guidsAndStars(sync(store(), 5, 6, {entry("B", "2024-01-02 10:00:00", 3)})),
            (std::vector<std::string>{"A2", "B3"}));
  // The second opening meets a database already upgraded and must leave its data as it is.
  reopen();
  EXPECT_EQ(guidsAndStars(*store().parentWithResults(5, 6)->results),
            (std::vector<std::string>{"A2", "B3"}));
  auto version = connect()->query("SELECT value FROM meta WHERE key = $1", {std::string("schema")});
  EXPECT_EQ(version.at(0)[0], "3");
}

TEST_P(StoreTest, ADatabaseOfTheSecondSchemaGetsTheLastSync) {
  {
    auto db = connect();
    std::string id(db->identityColumn());
    // This layout has results_version on children but no time of the last sync. It holds no
    // results table either, so the merge below also relies on opening the store to make one.
    db->executeScript(
        "CREATE TABLE meta (key TEXT PRIMARY KEY, value TEXT NOT NULL);"
        "INSERT INTO meta VALUES ('schema', '2');"
        "CREATE TABLE parents (id " +
        id +
        ", email TEXT NOT NULL UNIQUE, first_name TEXT NOT NULL, last_name TEXT NOT NULL,"
        " country_id BIGINT NOT NULL, digest TEXT NOT NULL, temp_digest TEXT,"
        " temp_expires BIGINT NOT NULL DEFAULT 0);"
        "CREATE TABLE children (id " +
        id +
        ", parent_id BIGINT NOT NULL REFERENCES parents(id) ON DELETE CASCADE,"
        " full_name TEXT NOT NULL, results_version BIGINT NOT NULL DEFAULT 0);"
        "INSERT INTO parents (id, email, first_name, last_name, country_id, digest)"
        " VALUES (5, 'm@example.org', 'A', 'B', 1, 'sealed');"
        "INSERT INTO children (id, parent_id, full_name) VALUES (6, 5, 'Kim')");
  }
  // A child from before the upgrade has no sync on record, which reads as 0.
  EXPECT_EQ(store().lastSync(6), 0);
  auto read = store().parentWithResults(5, 6);
  // The last argument is the time of the sync, stored because B is new to the list.
  store().mergeResults(6, *read->results, {entry("B", "2024-01-02 10:00:00", 3)},
                       read->resultsVersion, 1700000077);
  EXPECT_EQ(store().lastSync(6), 1700000077);
  // A sync that brings nothing new leaves the time as it was.
  read = store().parentWithResults(5, 6);
  // B comes with the stamp it already has, so nothing is written and 1700000999 is not taken over.
  store().mergeResults(6, *read->results, {entry("B", "2024-01-02 10:00:00", 3)},
                       read->resultsVersion, 1700000999);
  EXPECT_EQ(store().lastSync(6), 1700000077);
  auto version = connect()->query("SELECT value FROM meta WHERE key = $1", {std::string("schema")});
  EXPECT_EQ(version.at(0)[0], "3");
}

// The parameter picks the backend and also ends the test's name, where GoogleTest accepts only
// letters, digits and underscores. SetUp and connect() treat each value other than "sqlite" as
// PostgreSQL.
INSTANTIATE_TEST_SUITE_P(Backends, StoreTest, testing::Values("sqlite", "postgres"),
                         [](const auto& info) { return info.param; });

}  // namespace
