// JSON text to values and back: what parses, what is refused, and input nested far deeper than
// any answer, from the network or from the store, which is refused without touching the stack.
#include <gtest/gtest.h>

#include "Error.h"
#include "Json.h"
#include "Runtime.h"
#include "Store.h"
#include "TestDriver.h"
#include "cSys.h"

namespace {

std::string nested(const std::string& vOpen, const std::string& vInner, const std::string& vClose,
                   int vDepth) {
  std::string out;
  for (int i = 0; i < vDepth; ++i) out += vOpen;
  out += vInner;
  for (int i = 0; i < vDepth; ++i) out += vClose;
  return out;
}

TEST(JsonCodec, ReadsWhatAnAnswerHolds) {
  Json v = Json::parse(R"({"status":"success","result":[{"guid":"U01A01","star":3,
    "percent":87.5,"has_score":true,"note":null,"name":"\u00e9l\u00e8ve"}],"n":-2})");
  const Json& e = v["result"].asArray().at(0);
  EXPECT_EQ(e["guid"].asString(), "U01A01");
  EXPECT_EQ(e["star"].asNumber(), 3);
  EXPECT_EQ(e["percent"].asNumber(), 87.5);
  EXPECT_TRUE(e["has_score"].asBool());
  EXPECT_TRUE(e.contains("note"));
  EXPECT_TRUE(e["note"].isNull());
  EXPECT_EQ(e["name"].asString(), "\xc3\xa9l\xc3\xa8ve");
  EXPECT_EQ(v["n"].asNumber(), -2);
  EXPECT_EQ(Json::parse(v.dump()), v);
  // A member given twice keeps its last value, as the library's own reading does.
  EXPECT_EQ(Json::parse(R"({"a":1,"a":2})")["a"].asNumber(), 2);
}

TEST(JsonCodec, RefusesTextThatIsNoJson) {
  for (const char* text : {"", "{", "[1,]", "{\"a\" 1}", "nul", "1 2", "\"\\x\"", "1e400"})
    EXPECT_THROW(Json::parse(text), Error) << text;
}

TEST(JsonCodec, ReadsNestingToTheLimitAndRefusesDeeper) {
  Json deepest = Json::parse(nested("[", "7", "]", Json::MaxDepth));
  const Json* at = &deepest;
  for (int i = 1; i < Json::MaxDepth; ++i) at = &at->asArray().at(0);
  EXPECT_EQ(at->asArray().at(0).asNumber(), 7);
  EXPECT_EQ(Json::parse(deepest.dump()), deepest);
  try {
    Json::parse(nested("{\"a\":", "1", "}", Json::MaxDepth + 1));
    FAIL() << "a value one level too deep was read";
  } catch (const Error& e) {
    EXPECT_NE(std::string(e.what()).find("deeper than"), std::string::npos) << e.what();
  }
}

// 60 KB of brackets, as a captive portal or a proxy may answer.
TEST(JsonCodec, RefusesAnAnswerNestedThirtyThousandDeep) {
  for (const auto& text : {nested("[", "", "]", 30000), nested("{\"a\":", "0", "}", 30000),
                           nested("[", "", "", 30000)})
    EXPECT_THROW(Json::parse(text), Error);
}

TEST(JsonCodec, AStoredValueNestedTooDeepReadsAsAbsent) {
  TestDriver d;
  Store(d.storage() + "/store.db").set("deep", nested("[", "", "]", 30000));
  EXPECT_TRUE(cSys::fGetData("deep").isNull());
  const auto& trace = Runtime::get().traceLines();
  EXPECT_NE(std::find(trace.begin(), trace.end(), "store: unreadable value under deep"),
            trace.end());
}

}  // namespace
