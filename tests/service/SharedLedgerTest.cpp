// Two services' ledgers on one PostgreSQL schema: a time taken by one is refused by the other,
// failures counted by both block on both, and a time given back is free again.
#include "PostgresDatabase.h"
#include "PostgresSchema.h"
#include "SharedLedger.h"

#include <gtest/gtest.h>

#include <future>
#include <memory>
#include <vector>

namespace {

using Claim = SharedLedger::Claim;

class SharedLedgerTest : public testing::Test {
 protected:
  void SetUp() override {
    std::string server = PostgresSchema::server();
    if (server.empty()) GTEST_SKIP() << "OVAN_TEST_POSTGRES is not set";
    mSchema = std::make_unique<PostgresSchema>(server);
    auto factory = [connection = mSchema->connection()] {
      return std::make_unique<PostgresDatabase>(connection);
    };
    mFirst = std::make_unique<SharedLedger>(factory, SharedLedger::Limits{});
    mSecond = std::make_unique<SharedLedger>(factory, SharedLedger::Limits{});
  }
  void TearDown() override {
    mFirst.reset();
    mSecond.reset();
    mSchema.reset();
  }

  static constexpr std::int64_t kNow = 1800000000;
  std::unique_ptr<PostgresSchema> mSchema;
  std::unique_ptr<SharedLedger> mFirst;
  std::unique_ptr<SharedLedger> mSecond;
};

TEST_F(SharedLedgerTest, ATimeIsTakenOnceWhicheverServiceSeesIt) {
  EXPECT_EQ(mFirst->claim(7, kNow, "k", "a", kNow), Claim::Used);
  EXPECT_EQ(mSecond->claim(7, kNow, "k", "a", kNow), Claim::Taken);
  EXPECT_EQ(mFirst->claim(7, kNow, "k", "a", kNow), Claim::Taken);
  // Another parent's same second, and the parent's next one, are free.
  EXPECT_EQ(mSecond->claim(8, kNow, "k", "a", kNow), Claim::Used);
  EXPECT_EQ(mSecond->claim(7, kNow + 1, "k", "a", kNow), Claim::Used);
  EXPECT_EQ(mFirst->nextFree(7, kNow), kNow + 2);
  EXPECT_EQ(mFirst->nextFree(7, kNow + 5), kNow + 6);
}

TEST_F(SharedLedgerTest, ClaimsOfOneBatchAndOfBothServicesAtOnceGetOneWinnerEach) {
  std::vector<std::future<Claim>> claims;
  for (std::int64_t t = 0; t < 200; ++t) {
    claims.push_back(mFirst->claimLater(9, kNow + t, "", "a", kNow));
    claims.push_back(mSecond->claimLater(9, kNow + t, "", "a", kNow));
  }
  for (std::size_t i = 0; i < claims.size(); i += 2) {
    Claim a = claims[i].get();
    Claim b = claims[i + 1].get();
    EXPECT_TRUE((a == Claim::Used) != (b == Claim::Used)) << i;
  }
}

TEST_F(SharedLedgerTest, FailuresOnBothServicesBlockOnBoth) {
  const std::size_t limit = SharedLedger::Limits{}.keyLimit;
  for (std::size_t n = 0; n < limit; ++n)
    EXPECT_FALSE((n % 2 ? mFirst : mSecond)->failed("account a", "a", kNow)) << n;
  // The key's count is full: the next failure is one refused before its check.
  EXPECT_TRUE(mFirst->failed("account a", "a", kNow));
  EXPECT_EQ(mSecond->claim(3, kNow, "account a", "a", kNow), Claim::Blocked);
  // A sign-in that claims no time asks for the blocks alone.
  EXPECT_TRUE(mSecond->blocked("account a", "a", kNow));
  EXPECT_FALSE(mSecond->blocked("account b", "b", kNow));
  // Another account from the same source, and the same account from elsewhere (the key holds the
  // source), go on.
  EXPECT_EQ(mSecond->claim(4, kNow, "other", "a", kNow), Claim::Used);
  EXPECT_EQ(mFirst->claim(5, kNow, "account b", "b", kNow), Claim::Used);
  // The block ends when the failures leave the window, and a correct sign-in clears it.
  const std::int64_t later = kNow + SharedLedger::Limits{}.windowSeconds + 1;
  EXPECT_EQ(mFirst->claim(3, later, "account a", "a", later), Claim::Used);
  mSecond->succeeded("account a");
  EXPECT_EQ(mFirst->claim(3, kNow + 1, "account a", "a", kNow), Claim::Used);
}

TEST_F(SharedLedgerTest, ATimeGivenBackIsFreeAndTheSweepForgetsOldOnes) {
  ASSERT_EQ(mFirst->claim(11, kNow, "", "a", kNow), Claim::Used);
  mFirst->release(11, kNow);
  EXPECT_EQ(mSecond->claim(11, kNow, "", "a", kNow), Claim::Used);
  mSecond->sweep(kNow + SharedLedger::Limits{}.keepSeconds + 1);
  EXPECT_EQ(mFirst->claim(11, kNow, "", "a", kNow), Claim::Used);
}

}  // namespace
