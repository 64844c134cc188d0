// List helpers: comparing, finding records, removing, swapping, shuffling fairly.
#include "cArray.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "TestDriver.h"
#include "cSys.h"

namespace {
struct Record {
  std::string guid;
  int percent = 0;
};

Json record(const std::string& vGuid) {
  Json j;
  j["guid"] = vGuid;
  return j;
}
}  // namespace

TEST(cArray, MatchComparesLengthAndEveryElement) {
  EXPECT_TRUE(cArray::fMatch(std::vector<int>{1, 2, 3}, std::vector<int>{1, 2, 3}));
  EXPECT_FALSE(cArray::fMatch(std::vector<int>{1, 2, 3}, std::vector<int>{1, 2}));
  EXPECT_FALSE(cArray::fMatch(std::vector<int>{1, 2, 3}, std::vector<int>{1, 3, 2}));
  EXPECT_TRUE(cArray::fMatch(std::vector<int>{}, std::vector<int>{}));
}

TEST(cArray, FindGivesTheLowerIndexOfMatchingRecordsOrMinusOne) {
  Json::Array none;
  EXPECT_EQ(cArray::fFind(none, "guid", "a"), -1);
  // The plain number 7 is no record, so the search has to step over it and still count it: the
  // first "b" is at index 2, not 1. The second "b", at 3, shows that the lower index wins.
  Json::Array list{record("a"), Json(7), record("b"), record("b")};
  EXPECT_EQ(cArray::fFind(list, "guid", "b"), 2);
  EXPECT_EQ(cArray::fFind(list, "guid", "c"), -1);
  EXPECT_EQ(cArray::fFind(list, "percent", "a"), -1);

  std::vector<Record> structs{{"x", 1}, {"y", 50}, {"z", 50}};
  // For structs the field is given as a pointer to member; 50 stands at indexes 1 and 2, and 1 is
  // returned.
  EXPECT_EQ(cArray::fFind(structs, &Record::percent, 50), 1);
  EXPECT_EQ(cArray::fFind(structs, &Record::guid, std::string("q")), -1);
  EXPECT_EQ(cArray::fFind(std::vector<Record>{}, &Record::percent, 0), -1);
}

TEST(cArray, RemoveTakesOutTheFirstIdenticalElementOnly) {
  std::vector<int> v{1, 2, 3, 2};
  cArray::fRemove(v, 2);
  EXPECT_EQ(v, (std::vector<int>{1, 3, 2}));
  cArray::fRemove(v, 9);
  EXPECT_EQ(v, (std::vector<int>{1, 3, 2}));

  int a = 0, b = 0;
  // Both ints hold 0, so only a comparison of the addresses can tell the two entries apart and
  // leave &a.
  std::vector<int*> pointers{&a, &b};
  cArray::fRemove(pointers, &b);
  EXPECT_EQ(pointers, (std::vector<int*>{&a}));
}

TEST(cArray, SwapExchangesTwoElements) {
  std::vector<std::string> v{"a", "b", "c"};
  cArray::fSwap(v, 0, 2);
  EXPECT_EQ(v, (std::vector<std::string>{"c", "b", "a"}));
  EXPECT_THROW(cArray::fSwap(v, 0, 3), std::out_of_range);
}

TEST(cArray, RandomizeGivesEveryOrderAlikeAndKeepsTheElements) {
  TestDriver driver;
  // A fixed seed keeps the counts below from varying between runs.
  cSys::fSeedRandom(42);
  std::map<std::vector<int>, int> seen;
  const int runs = 60000;
  for (int i = 0; i < runs; ++i) {
    std::vector<int> v{0, 1, 2};
    cArray::fRandomize(v);
    ++seen[v];
  }
  // All six orders, each near a sixth: a biased shuffle (Sattolo's, or a draw over the whole
  // list at every step) misses orders or favours some by far more than this.
  ASSERT_EQ(seen.size(), 6u);
  // The expected count is 60000 / 6 = 10000. Its standard deviation is about 91, so a fair shuffle
  // stays well within 500.
  for (const auto& [order, n] : seen) EXPECT_NEAR(n, runs / 6, 500);

  std::vector<int> big(50);
  for (int i = 0; i < 50; ++i) big[i] = i;
  auto shuffled = big;
  cArray::fRandomize(shuffled);
  // A fair shuffle may return the old order, but for 50 elements the chance is 1 in 50!.
  EXPECT_NE(shuffled, big);
  std::sort(shuffled.begin(), shuffled.end());
  // big is ascending, so equality after sorting shows that no element was lost or doubled.
  EXPECT_EQ(shuffled, big);

  std::vector<int> empty, one{5};
  cArray::fRandomize(empty);
  cArray::fRandomize(one);
  EXPECT_TRUE(empty.empty());
  EXPECT_EQ(one, std::vector<int>{5});
}
