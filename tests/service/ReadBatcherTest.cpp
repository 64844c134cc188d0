// The batched reads on PostgreSQL: the reads that wait while a statement runs go out together in
// the next one, and every request gets its own rows and only those, or the statement's failure.
#include "GatedDatabase.h"
#include "PostgresDatabase.h"
#include "PostgresSchema.h"
#include "ReadBatcher.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

constexpr const char* kRead = "SELECT k, n FROM t WHERE k = ANY($1::bigint[]) ORDER BY n";

class ReadBatcherTest : public testing::Test {
 protected:
  void SetUp() override {
    std::string server = PostgresSchema::server();
    if (server.empty()) GTEST_SKIP() << "OVAN_TEST_POSTGRES is not set";
    mSchema = std::make_unique<PostgresSchema>(server);
    PostgresDatabase db(mSchema->connection());
    // Key k has k rows (n = 10k + 1 ... 10k + k); key 0 has none.
    db.executeScript(
        "CREATE TABLE t (k BIGINT NOT NULL, n BIGINT NOT NULL);"
        "INSERT INTO t SELECT k, 10 * k + i FROM generate_series(1, 40) k,"
        " generate_series(1, 40) i WHERE i <= k");
  }

  ConnectionPool::Factory factory() {
    return [this] { return std::make_unique<GatedDatabase>(mSchema->connection(), mGate); };
  }

  static std::vector<std::int64_t> values(const ReadBatcher::Rows& vRows) {
    std::vector<std::int64_t> out;
    for (const auto& row : vRows) out.push_back(std::stoll(*row[1]));
    return out;
  }
  static std::vector<std::int64_t> expected(std::int64_t vKey) {
    std::vector<std::int64_t> out;
    for (std::int64_t i = 1; i <= vKey && vKey <= 40; ++i) out.push_back(10 * vKey + i);
    return out;
  }

  std::unique_ptr<PostgresSchema> mSchema;
  GatedDatabase::Gate mGate;
};

TEST_F(ReadBatcherTest, ReadsThatWaitTogetherShareOneStatementAndGetTheirOwnRows) {
  ReadBatcher batcher(factory(), kRead, 1);
  // The first read holds the one reader in the gate while the others gather behind it: keys
  // repeated, a key with no rows (0) and one that is not in the table (99).
  std::vector<std::int64_t> keys = {5, 0, 5, 40, 1, 99, 7, 7, 7, 12, 3, 40, 2, 0, 33, 5};
  std::vector<std::vector<std::int64_t>> got(keys.size() + 1);
  std::vector<std::thread> threads;
  threads.emplace_back([&] { got[0] = values(batcher.read(17)); });
  while (mGate.arrived.load() == 0) std::this_thread::yield();
  for (std::size_t i = 0; i < keys.size(); ++i)
    threads.emplace_back([&, i] { got[i + 1] = values(batcher.read(keys[i])); });
  while (batcher.waiting() != keys.size()) std::this_thread::yield();
  mGate.openUp();
  for (auto& t : threads) t.join();

  EXPECT_EQ(mGate.statements.load(), 2);
  EXPECT_EQ(got[0], expected(17));
  for (std::size_t i = 0; i < keys.size(); ++i)
    EXPECT_EQ(got[i + 1], expected(keys[i])) << "key " << keys[i];
}

TEST_F(ReadBatcherTest, ManyThreadsReadingAtOnceEachGetTheirRows) {
  mGate.openUp();
  ReadBatcher batcher(factory(), kRead, 2);
  std::atomic<int> wrong{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 32; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < 50; ++i) {
        std::int64_t key = (t * 7 + i) % 45;
        if (values(batcher.read(key)) != expected(key)) ++wrong;
      }
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(wrong.load(), 0);
}

TEST_F(ReadBatcherTest, AFailingStatementReachesEveryReadOfItsBatchAndTheReaderGoesOn) {
  mGate.openUp();
  ReadBatcher batcher(factory(), "SELECT k, n FROM later WHERE k = ANY($1::bigint[])", 1);
  std::atomic<int> failed{0};
  std::vector<std::thread> threads;
  for (int i = 0; i < 8; ++i)
    threads.emplace_back([&] {
      try {
        batcher.read(1);
      } catch (const Database::Failure&) {
        ++failed;
      }
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(failed.load(), 8);

  PostgresDatabase(mSchema->connection())
      .executeScript("CREATE TABLE later (k BIGINT, n BIGINT); INSERT INTO later VALUES (1, 11)");
  auto rows = batcher.read(1);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0][1], "11");
}

TEST_F(ReadBatcherTest, AServerThatCannotBeReachedIsAFailureNotAHang) {
  ReadBatcher batcher(
      [] {
        return std::make_unique<PostgresDatabase>(
            "postgresql://nobody@127.0.0.1:1/none?connect_timeout=2");
      },
      kRead, 1);
  EXPECT_THROW(batcher.read(1), Database::Failure);
  EXPECT_THROW(batcher.read(2), Database::Failure);
}

}  // namespace
