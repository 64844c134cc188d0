// The kept result lists: a list reads back as it was kept, whatever its fields hold, and the
// cache stays within its budget.
#include "ResultCache.h"

#include <gtest/gtest.h>

namespace {

ResultEntry listEntry(std::string vGuid, std::string vPercent, int vStar) {
  ResultEntry e;
  e.guid = std::move(vGuid);
  e.has_score = 1;
  e.percent = std::move(vPercent);
  e.timestamp = "2024-01-01 10:00:00";
  e.star = vStar;
  return e;
}

TEST(ResultCacheTest, AListReadsBackAsItWasKept) {
  // A field longer than a one-byte length, an empty one, and numbers outside the usual range.
  std::vector<ResultEntry> list{listEntry(std::string(300, 'g'), "", -7),
                                listEntry("B", "1e+30", 3), listEntry("C\xff", "0", 2147483647)};
  list[1].has_score = 0;
  ResultCache cache(1 << 20);
  cache.keep(5, 42, list);
  auto kept = cache.find(5);
  ASSERT_TRUE(kept);
  EXPECT_EQ(kept->version, 42);
  auto back = ResultCache::unpack(*kept);
  ASSERT_EQ(back.size(), list.size());
  for (std::size_t i = 0; i < list.size(); ++i) {
    EXPECT_EQ(back[i].guid, list[i].guid);
    EXPECT_EQ(back[i].has_score, list[i].has_score);
    EXPECT_EQ(back[i].percent, list[i].percent);
    EXPECT_EQ(back[i].timestamp, list[i].timestamp);
    EXPECT_EQ(back[i].star, list[i].star);
  }
  EXPECT_TRUE(ResultCache::unpack(ResultCache::List{}).empty());

  // A list kept again replaces the first; a dropped one is gone.
  cache.keep(5, 43, {list[1]});
  EXPECT_EQ(cache.find(5)->version, 43);
  EXPECT_EQ(ResultCache::unpack(*cache.find(5)).size(), 1u);
  cache.drop(5);
  EXPECT_FALSE(cache.find(5));
  EXPECT_EQ(cache.bytes(), 0u);
}

TEST(ResultCacheTest, ManyListsStayWithinTheBudgetAndABudgetOfNothingKeepsNone) {
  std::vector<ResultEntry> list;
  for (int i = 0; i < 100; ++i) list.push_back(listEntry("G" + std::to_string(i), "50.5", 1));
  const std::size_t budget = 256 * 1024;
  ResultCache cache(budget);
  for (std::int64_t child = 1; child <= 2000; ++child) cache.keep(child, child, list);
  EXPECT_LE(cache.bytes(), budget);
  EXPECT_GT(cache.bytes(), budget / 2);
  std::size_t found = 0;
  for (std::int64_t child = 1; child <= 2000; ++child)
    if (auto kept = cache.find(child)) {
      EXPECT_EQ(kept->version, child);
      ++found;
    }
  EXPECT_GT(found, 0u);
  EXPECT_LT(found, 2000u);

  ResultCache none(0);
  none.keep(1, 1, list);
  EXPECT_FALSE(none.find(1));
}

}  // namespace
