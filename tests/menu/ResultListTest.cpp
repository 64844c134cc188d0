// The merge of result lists: what it keeps of entries whose fields are missing or odd, as
// answers from outside may hold them.
#include <gtest/gtest.h>

#include "PrintJson.h"
#include "ResultList.h"

namespace {

TEST(ResultList, KeepsEntriesAsTheyCameWhateverTheirFields) {
  Json device = Json::parse(R"([{"guid":"A","star":2},{"guid":"B","timestamp":7},"odd"])");
  Json service = Json::parse(R"([{"guid":"A","star":1},{"guid":"B","timestamp":"2024"},
    {"guid":"C"},{"guid":4},{"star":3}])");
  Json merged = ResultList::fMerge(device, service);
  EXPECT_EQ(merged, Json::parse(R"([{"guid":"A","star":2},{"guid":"B","timestamp":"2024"},
    {"guid":"C"}])"));
  EXPECT_EQ(ResultList::fMerge(merged, service), merged) << "a second merge changes nothing";
  EXPECT_FALSE(ResultList::fIsList(service)) << "an entry without a text guid";
  EXPECT_TRUE(ResultList::fIsList(merged));
}

}  // namespace
