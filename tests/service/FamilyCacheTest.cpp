// The families kept in memory: a read that a write overtook is not kept, a child's coming and
// going holds whatever order the writes report them in, and the cache stays within its budget.
#include "FamilyCache.h"

#include <gtest/gtest.h>

namespace {

Store::Parent family(std::int64_t vId, std::vector<Store::Child> vChildren = {}) {
  Store::Parent p;
  p.id = vId;
  p.email = "parent" + std::to_string(vId) + "@example.org";
  p.sealedDigest = std::string(120, 'd');
  p.children = std::move(vChildren);
  return p;
}

std::vector<std::int64_t> childIds(const FamilyCache& vCache, std::int64_t vParent) {
  std::vector<std::int64_t> ids;
  for (const auto& c : vCache.find(vParent)->children) ids.push_back(c.id);
  return ids;
}

TEST(FamilyCacheTest, AReadOvertakenByAWriteIsNotKept) {
  FamilyCache cache(1 << 20);
  // Read before a new password was written, kept after: the old digest must not stay.
  auto ticket = cache.ticket(7);
  cache.drop(7);
  cache.keep(ticket, family(7));
  EXPECT_FALSE(cache.find(7));
  // A read with nothing between is kept, and a later write drops it.
  cache.keep(cache.ticket(7), family(7));
  ASSERT_TRUE(cache.find(7));
  cache.drop(7);
  EXPECT_FALSE(cache.find(7));
  // A child written while the family was being read.
  ticket = cache.ticket(8);
  cache.addChild(8, {80, "Kim"});
  cache.keep(ticket, family(8));
  EXPECT_FALSE(cache.find(8));
}

TEST(FamilyCacheTest, ChildrenStayInTheirOrderWhateverOrderTheWritesReport) {
  FamilyCache cache(1 << 20);
  cache.added(family(3));
  cache.addChild(3, {31, "Lee"});
  cache.addChild(3, {30, "Kim"});
  cache.addChild(3, {32, "Sam"});
  cache.addChild(3, {31, "Lee"});
  EXPECT_EQ(childIds(cache, 3), (std::vector<std::int64_t>{30, 31, 32}));
  EXPECT_EQ(cache.find(3)->children[0].fullName, "Kim");
  cache.removeChild(3, 31);
  cache.removeChild(3, 99);
  EXPECT_EQ(childIds(cache, 3), (std::vector<std::int64_t>{30, 32}));
  // A write of a family not kept keeps nothing.
  cache.addChild(4, {40, "Max"});
  EXPECT_FALSE(cache.find(4));
}

TEST(FamilyCacheTest, StaysWithinItsBudget) {
  constexpr std::size_t kBudget = 256 << 10;
  FamilyCache cache(kBudget);
  for (std::int64_t id = 1; id <= 5000; ++id) cache.added(family(id, {{id * 10, "Kim"}}));
  EXPECT_LE(cache.bytes(), kBudget);
  EXPECT_GT(cache.bytes(), kBudget / 2);
  std::size_t kept = 0;
  for (std::int64_t id = 1; id <= 5000; ++id) kept += cache.find(id) ? 1 : 0;
  EXPECT_GT(kept, 100u);
  EXPECT_LT(kept, 5000u);

  FamilyCache none(0);
  none.added(family(1));
  EXPECT_FALSE(none.find(1));
}

}  // namespace
