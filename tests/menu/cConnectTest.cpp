// The web-service client against canned answers: the envelope and token with known values, the
// enciphered fields, "time_sync", the answer signals, and the store keys with their prefix.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <set>

#include "Answers.h"
#include "CannedHttp.h"
#include "ClockedConnect.h"
#include "PrintJson.h"
#include "TestDriver.h"
#include "cSHA256.h"

namespace {

// Nothing has to listen at this address: the requests land in the canned script, and a test only
// compares this text with the url of the request it recorded.
const std::string kUrl = "http://127.0.0.1:9/webService/default/index";
// 1700000000 s and a fraction, which the envelope cuts off.
constexpr double kClock = 1700000000.999e3;
// Made with an independent SHA-256 and AES-128: the password "secret123", its digest, the token
// at 1700000000 with and without the digest, the sign-up field with the key "OvanKey14", the
// digest of "newsecret456" and the change-password field that the old digest enciphers.
const std::string kDigest = "fcf730b6d95236ecd3c9fc2d92d7b6b2bb061514961aec041d6c7a7192f592e4";
// With no digest to hash, the word "null" takes its place, as the sign-out test spells out: the
// token is the SHA-256 of "null" followed by xNow.
const std::string kNullToken = "832d6dceed84001f7bd609095caca6c5f29334a6d8e689a8307688b60caceef9";
// The SHA-256 of the digest directly followed by xNow, the same formula that the stored sign-in
// test computes with cSHA256.
const std::string kToken = "a638a8decb97249685872bda9dfdb6f4a7ad364fb866b98fa1305b3ec65e9ce8";
// The same digest with the clock moved back 30 s, so it is hashed with "1699999970" in place of
// "1700000000".
const std::string kTokenMinus30 =
    "219cce4f736ad20f5f69cb57c4682b18d290e60f2e94d10c8b323c11957ebcb9";
const std::string kSignUpField =
    "0e0c3331beced26c74a925ca08f08911333410fbc48314603b7cfd2348929cdef98c0f4717128793aea0de84996d"
    "eb0117dcc02c1ad5370bcd6b1b3e78979f2d";
// The change-password test expects this digest in the store once the service has accepted the
// change, while kDigest still signs the request itself.
const std::string kNewDigest = "e9aa6914fe52d6ca6efd22f51da8be1795f642e5dd5397281afd9bf318d1beab";
const std::string kChangeField =
    "e4513b19c7280a45890235d2cf86504b837d3479cd27807df2a9037525a92c28e0fb47ab45e53edfcf4fb6eaf351"
    "207824a29c24579fb5354118edd1644a1c5f";

std::string field(const HttpBackend::Request& vRequest, const std::string& vName) {
  for (const auto& [k, v] : vRequest.fields)
    if (k == vName) return v;
  return "<none>";
}

// Keeps the order of the fields and any duplicates, so comparing with a literal list pins where
// each field stands and that no further field is sent.
std::vector<std::string> names(const HttpBackend::Request& vRequest) {
  std::vector<std::string> out;
  for (const auto& f : vRequest.fields) out.push_back(f.first);
  return out;
}

// vResult is pasted in as raw JSON, neither quoted nor checked. That lets a test pass an object, a
// list or thousands of brackets, but a plain text would need its own quotes.
std::string success(const std::string& vResult) {
  return R"({"status":"success","result":)" + vResult + "}";
}

// One complete entry with all five keys. They matter: a list whose entry has nothing but "star" is
// refused in the test of unusable answers.
const std::string kResults =
    R"([{"guid":"L01U01_Find","has_score":1,"percent":80,"timestamp":"2024-05-01 10:00:00","star":2}])";

// Couples the client to a scripted loader: a test makes a call, looks at script->sent, queues an
// answer with reply() and then checks the signals heard and the store. The members are built in
// the order they are declared, so the TestDriver stands before CannedHttp is installed and is
// destroyed after the others.
class ConnectTest : public ::testing::Test {
 protected:
  // Delegates with no settings. A derived fixture uses the constructor below to set some before
  // the client under test exists, as PrefixedConnectTest does.
  ConnectTest() : ConnectTest(std::vector<std::pair<std::string, std::string>>{}) {}
  explicit ConnectTest(const std::vector<std::pair<std::string, std::string>>& vSettings)
      : d(vSettings), script(CannedHttp::install()) {}

  // Answers the pending request with vBody and lets the answer arrive.
  void reply(const std::string& vBody) {
    // The answer is queued first because settle() is what runs the pending request to its end; the
    // flag true marks a request that succeeded, whatever its body says.
    script->replies.push_back({true, vBody});
    d.settle();
  }
  // A signed-in parent 7 with child 3.
  void signIn(cConnect& c) {
    // The order follows what each answer teaches the client: the sign-in gives the parent and the
    // digest, the account sync makes it count as signed in and brings the child list, and the
    // result sync fixes child 3.
    c.fSignIn(&a, "Service", "ana@example.com", "secret123");
    reply(success(R"({"parent_id":7})"));
    c.fAccountSync(&a, "Service");
    reply(success(R"({"parent_id":7,"child":[{"id":3,"full_name":"Mia"}]})"));
    c.fResultSync(&a, "Service", 3, Json::parse(kResults));
    reply(success(kResults));
    // Forgets the three signals of the preparation, so that a test counts and reads only those of
    // its own calls.
    a.heard.clear();
  }

  TestDriver d;
  std::shared_ptr<CannedHttp::Script> script;
  Answers a;
};

// Forgetting a password is a call that needs no sign-in, which makes it a way to see the bare
// envelope: time, token, parent and command come first, then the call's own field.
TEST_F(ConnectTest, BeforeSignInTheEnvelopeCarriesParentZeroAndANullToken) {
  ClockedConnect c(kUrl, kClock);
  c.fForgetPassword(&a, "Service", "ana@example.com");
  // An ASSERT rather than an EXPECT, because the next line takes a reference to the first element,
  // which must exist.
  ASSERT_EQ(script->sent.size(), 1u);
  const auto& r = script->sent[0];
  EXPECT_EQ(r.url, kUrl);
  EXPECT_FALSE(r.asBytes);
  EXPECT_EQ(names(r),
            (std::vector<std::string>{"xNow", "xToken", "parent_id", "Command", "email"}));
  // The clock stands at 1700000000999 ms. Cutting gives 1700000000, where rounding would give
  // 1700000001 and a token the service computes differently.
  EXPECT_EQ(field(r, "xNow"), "1700000000");
  EXPECT_EQ(field(r, "xToken"), kNullToken);
  EXPECT_EQ(field(r, "parent_id"), "0");
  EXPECT_EQ(field(r, "Command"), "ForgetPassword");
  EXPECT_EQ(field(r, "email"), "ana@example.com");
}

// The password is proved without being sent: the list of names has no password field, and only the
// token depends on it.
TEST_F(ConnectTest, SignInSendsNoPasswordAndTheTokenOfItsDigest) {
  ClockedConnect c(kUrl, kClock);
  c.fSignIn(&a, "Service", "ana@example.com", "secret123");
  const auto& r = script->sent.at(0);
  EXPECT_EQ(names(r),
            (std::vector<std::string>{"xNow", "xToken", "parent_id", "Command", "email"}));
  EXPECT_EQ(field(r, "xToken"), kToken);
  reply(success(R"({"parent_id":7})"));
  // A success is told under the very name the caller passed. The other outcomes put "Failed" or
  // "Error" behind a name, as the tests below show.
  EXPECT_EQ(a.lastSignal(), "Service");
  EXPECT_EQ(c.pParentId(), 7);
  EXPECT_EQ(cSys::fGetData("xAccount"), Json("ana@example.com"));
  EXPECT_EQ(cSys::fGetData("xParentId"), Json(7));
  // The store receives the digest, not the text that was typed, which is enough to sign the calls
  // of a later run.
  EXPECT_EQ(cSys::fGetData("xPassword"), Json(kDigest));
  // Signed in only once AccountSync has answered.
  EXPECT_FALSE(c.pSignedIn());
  c.fAccountSync(&a, "Service");
  // The parent id from the first answer is already in the next envelope. The token is still kToken
  // although parent_id went from 0 to 7, so it depends on the digest and the time but not on the
  // parent.
  EXPECT_EQ(field(script->sent.at(1), "parent_id"), "7");
  EXPECT_EQ(field(script->sent.at(1), "xToken"), kToken);
}

// The digest itself is a secret that signs later calls, so even at sign-up it travels enciphered.
// The caller's own fields follow email and password in the order given.
TEST_F(ConnectTest, SignUpEnciphersTheDigestWithTheSharedKeyThenAddsTheCallersFields) {
  ClockedConnect c(kUrl, kClock);
  c.fSignUp(&a, "Service", "ana@example.com", "secret123",
            {{"first_name", "Ana"}, {"last_name", "Lee"}, {"country_id", "4"}});
  const auto& r = script->sent.at(0);
  EXPECT_EQ(names(r),
            (std::vector<std::string>{"xNow", "xToken", "parent_id", "Command", "email", "password",
                                      "first_name", "last_name", "country_id"}));
  EXPECT_EQ(field(r, "password"), kSignUpField);
  // The token is already made from the new password's digest, although no parent is known and
  // nothing has been stored.
  EXPECT_EQ(field(r, "xToken"), kToken);
  reply(success("{}"));
  EXPECT_EQ(a.lastSignal(), "Service");
  EXPECT_TRUE(cSys::fGetData("xAccount").isNull()) << "a sign-up stores nothing";
}

TEST_F(ConnectTest, ChangePasswordEnciphersTheNewDigestWithTheOldOne) {
  ClockedConnect c(kUrl, kClock);
  c.fSignIn(&a, "Service", "ana@example.com", "secret123");
  // The status "password_update" means the sign-in was right but the password is a temporary one:
  // the parent is taken over, yet the signal is "Update_Password" in place of the caller's
  // "Service".
  reply(R"({"status":"password_update","result":{"parent_id":7}})");
  EXPECT_EQ(a.lastSignal(), "Update_Password");
  EXPECT_EQ(c.pParentId(), 7);
  EXPECT_TRUE(cSys::fGetData("xPassword").isNull()) << "a password to change is not kept";

  // The store holds no digest at this point, so the client has to sign and encipher with the old
  // one it still keeps in memory from the sign-in.
  c.fChangePassword(&a, "Service", "newsecret456");
  const auto& r = script->sent.at(1);
  EXPECT_EQ(field(r, "email"), "ana@example.com");
  EXPECT_EQ(field(r, "new_password"), kChangeField);
  EXPECT_EQ(field(r, "xToken"), kToken) << "the old digest signs the change";
  reply(success(R"({"parent_id":7})"));
  EXPECT_EQ(a.lastSignal(), "Service");
  // The new digest is kept after the service has accepted it; the account and the parent id that
  // the first sign-in held back are stored with it.
  EXPECT_EQ(cSys::fGetData("xPassword"), Json(kNewDigest));
  EXPECT_EQ(cSys::fGetData("xParentId"), Json(7));
  EXPECT_EQ(cSys::fGetData("xAccount"), Json("ana@example.com"));
}

TEST_F(ConnectTest, TimeSyncMovesTheClockAndPostsTheSameFieldsAgain) {
  // The service may send the difference as a number or as text; both forms have to move the clock
  // by the same 30 s.
  for (std::string diff : {"-30", "\"-30\""}) {
    // The script is shared by both rounds, so it is emptied for the indexes 0, 1 and 2 below to
    // count from this round's first request.
    script->sent.clear();
    ClockedConnect c(kUrl, kClock);
    c.fSignIn(&a, "Service", "ana@example.com", "secret123");
    reply(R"({"status":"time_sync","result":{"time_diff":)" + diff + "}}");
    EXPECT_TRUE(a.heard.empty()) << "the caller hears nothing yet";
    ASSERT_EQ(script->sent.size(), 2u);
    const auto& again = script->sent[1];
    // 1700000000 - 30 = 1699999970. The token has to be made anew with that time, since the old
    // one was hashed with the old xNow.
    EXPECT_EQ(field(again, "xNow"), "1699999970");
    EXPECT_EQ(field(again, "xToken"), kTokenMinus30);
    auto first = script->sent[0].fields;
    auto second = again.fields;
    // Drops xNow and xToken, the first two fields, which must differ. The copies leave the
    // recorded requests as they are.
    first.erase(first.begin(), first.begin() + 2);
    second.erase(second.begin(), second.begin() + 2);
    EXPECT_EQ(first, second) << "every other field is unchanged";
    EXPECT_EQ(c.deltaTime(), -30);
    reply(success(R"({"parent_id":7})"));
    EXPECT_EQ(a.lastSignal(), "Service");

    // The offset stays for later calls of the run.
    c.fAccountSync(&a, "Service");
    EXPECT_EQ(field(script->sent.at(2), "xNow"), "1699999970");
    reply(success(R"({"child":[]})"));
    a.heard.clear();
  }
  // A client built on the same store starts at 0: the offset lives in the object and is not
  // stored, so each run learns it again.
  ClockedConnect restarted(kUrl, kClock);
  EXPECT_EQ(restarted.deltaTime(), 0);
}

// Each round must bring the clock nearer, for two rounds at most; a service that still refuses
// the time is told as the device's wrong clock, not as a lost connection.
TEST_F(ConnectTest, TimeSyncIsFollowedWhileItComesNearerThenTheCallerHearsTheWrongClock) {
  auto sync = [](int vDiff) {
    return R"({"status":"time_sync","result":{"time_diff":)" + std::to_string(vDiff) + "}}";
  };
  // The time differences the service answers in turn, the number of requests that must go out in
  // all, and the offset the client ends with.
  struct Case {
    std::vector<int> diffs;
    std::size_t posts;
    std::int32_t offset;
  };
  // With 100, 5, 1 the client follows 100 and then 5, which makes three posts and an offset of
  // 105; the third answer exceeds the two rounds and its 1 is not added. After 5, neither 5 nor -9
  // is nearer by size, so one repeat is all. A difference of 0 gives nothing to correct and no
  // repeat.
  for (const Case& k :
       {Case{{100, 5, 1}, 3, 105}, Case{{5, 5}, 2, 5}, Case{{5, -9}, 2, 5}, Case{{0}, 1, 0}}) {
    script->sent.clear();
    a.heard.clear();
    ClockedConnect c(kUrl, kClock);
    c.fAccountSync(&a, "New_Result");
    // This int hides the fixture's d inside the loop only; d.runtime() below means the driver
    // again.
    for (int d : k.diffs) reply(sync(d));
    EXPECT_EQ(script->sent.size(), k.posts) << k.diffs.front();
    ASSERT_EQ(a.heard.size(), 1u);
    EXPECT_EQ(a.lastSignal(), "New_ResultFailed");
    EXPECT_EQ(a.lastData().asJson()["result"]["msg"].asString(), cConnect::Message_WrongClock);
    EXPECT_EQ(d.runtime().message(), cConnect::Message_WrongClock);
    EXPECT_EQ(c.deltaTime(), k.offset);
  }

  // A new call may be synchronised again.
  ClockedConnect c(kUrl, kClock);
  // The first call ends at 5 + 1 = 6, its third answer being refused. The second call may follow a
  // difference again, even one larger than the last, and reaches 6 + 5 = 11, hence 1700000011.
  c.fAccountSync(&a, "New_Result");
  reply(sync(5));
  reply(sync(1));
  reply(sync(1));
  c.fAccountSync(&a, "Service");
  reply(sync(5));
  EXPECT_EQ(field(script->sent.back(), "xNow"), "1700000011");
}

TEST_F(ConnectTest, TheOffsetATimeSyncTeachesGoesAsFarAsTheServiceSays) {
  struct Case {
    std::string diff;
    std::int32_t offset;
  };
  // Values beyond 32 bits stop at the ends of the range and do not wrap, and 12.7 is cut to 12.
  // The lowest value is written as -2147483647 - 1 because 2147483648 alone does not fit an int.
  for (const Case& k :
       {Case{"1e12", 2147483647}, Case{"-99999999999", -2147483647 - 1}, Case{"86400", 86400},
        Case{"\"-200000\"", -200000}, Case{"400000000", 400000000}, Case{"12.7", 12}}) {
    ClockedConnect c(kUrl, kClock);
    c.fGetVersion(&a, "Get_Version");
    reply(R"({"status":"time_sync","result":{"time_diff":)" + k.diff + "}}");
    EXPECT_EQ(c.deltaTime(), k.offset) << k.diff;
    // The repeated request is answered too, so that the call is finished and its signal can be
    // checked before the next client is made.
    reply(success(R"({"version":"1.4.0"})"));
    EXPECT_EQ(a.lastSignal(), "Get_Version");
  }
}

TEST_F(ConnectTest, FailAnswersShowTheirMessageAndNameTheSignalByCode) {
  struct Case {
    std::string code;
    std::string signal;
  };
  ClockedConnect c(kUrl, kClock);
  // The numbers 20 and 17 give "ServiceFailed" although the caller asked for "New_Result". Another
  // number keeps the caller's name, and so does "20" as text: the code is not converted before it
  // is compared.
  for (const Case& k : {Case{"20", "ServiceFailed"}, Case{"17", "ServiceFailed"},
                        Case{"5", "New_ResultFailed"}, Case{"\"20\"", "New_ResultFailed"}}) {
    c.fResultSync(&a, "New_Result", 3, Json::parse(kResults));
    // The number in the text grows with the signals already heard, so a message left over from the
    // round before cannot pass for this round's.
    std::string msg = "Refused with " + std::to_string(a.heard.size());
    reply(R"({"status":"fail","result":{"msg":")" + msg + R"(","error_code":)" + k.code + "}}");
    EXPECT_EQ(a.lastSignal(), k.signal) << k.code;
    EXPECT_TRUE(a.lastData().asJson()["result"]["error_code"] == Json::parse(k.code));
    EXPECT_EQ(d.runtime().message(), msg);
  }
  // The last message was shown at the current time of the test's clock, so moving it on by 5000 ms
  // is just enough to clear it.
  d.advance(5000);
  EXPECT_EQ(d.runtime().message(), "") << "shown for 5000 ms";
}

TEST_F(ConnectTest, AnAnswerItCannotUseIsAnErrorWithTheTextAndStoresNothing) {
  ClockedConnect c(kUrl, kClock);
  signIn(c);
  Json before = cSys::fGetData("xResult_7_3");
  // In turn: no JSON, JSON that is no object, nothing at all, a result that is no list, an entry
  // without its other keys, a time difference that is no number, and 30000 nested lists, which a
  // parser calling itself once per level could not take without limit.
  for (std::string text :
       {std::string("<html>502 Bad Gateway</html>"), std::string("[1,2]"), std::string(""),
        success(R"({"not":"a list"})"), success(R"([{"star":3}])"),
        std::string(R"({"status":"time_sync","result":{"time_diff":"soon"}})"),
        // 60 KB of brackets, as a captive portal or a proxy may answer.
        success(std::string(30000, '[') + std::string(30000, ']'))}) {
    // Asking with 0 writes nothing before the request, so a change in the stored list could only
    // come from the answer.
    c.fResultSync(&a, "New_Result", 3, 0);
    reply(text);
    // Cut to 80 characters, or the last case would print 60 KB when it fails.
    EXPECT_EQ(a.lastSignal(), "New_ResultError") << text.substr(0, 80);
    EXPECT_EQ(a.lastData().asText(), text);
    EXPECT_EQ(cSys::fGetData("xResult_7_3"), before) << text.substr(0, 80);
  }
  c.fRetrieveGameAccessData(&a, "Service");
  // The unit comes as the text "1" where a number belongs, and the whole answer is refused;
  // nothing is stored, not even the valid level.
  reply(success(R"({"access_level":1,"access_unit":"1"})"));
  EXPECT_EQ(a.lastSignal(), "ServiceError");
  EXPECT_TRUE(cSys::fGetData("xGameAccessData_7_3").isNull());
  c.fSignIn(&a, "Service", "ana@example.com", "secret123");
  // A success without a parent_id is no sign-in. The parent 7 stored earlier stays, so a broken
  // answer does not sign anybody out.
  reply(success("{}"));
  EXPECT_EQ(a.lastSignal(), "ServiceError");
  EXPECT_EQ(cSys::fGetData("xParentId"), Json(7));
}

TEST_F(ConnectTest, AFailedRequestIsAnErrorWithTheLoadersData) {
  ClockedConnect c(kUrl, kClock);
  // Nobody has signed in and no child is chosen, so the data goes under parent 0 and child 0, the
  // key "xGameAccessData_0_0" below.
  c.fUpdateGameAccessData(&a, "OfflineAccessDataSync", 2, 5);
  script->replies.push_back({false, "connection refused"});
  d.settle();
  EXPECT_EQ(a.lastSignal(), "OfflineAccessDataSyncError");
  EXPECT_EQ(a.lastData().asText(), "connection refused");
  // What was written before sending stays, to be sent again later.
  EXPECT_EQ(c.pGameAccessData(), Json::parse(R"({"access_level":2,"access_unit":5})"));
  EXPECT_EQ(cSys::fGetData("xGameAccessData_0_0"), c.pGameAccessData());
  EXPECT_EQ(d.runtime().message(), "") << "nothing shown by the client";
}

TEST_F(ConnectTest, ResultSyncWithZeroOnlyAsksAndAListIsStoredBeforeSending) {
  ClockedConnect c(kUrl, kClock);
  signIn(c);
  c.fResultSync(&a, "Service", 4, 0);
  EXPECT_EQ(field(script->sent.back(), "result"), "0");
  EXPECT_EQ(field(script->sent.back(), "child_id"), "4");
  // pResult() already looks at child 4, although child 3 has a stored list: the call moves the
  // client to the child at once, while "xChildId_7" in the store waits for a success.
  EXPECT_TRUE(c.pResult().isNull()) << "nothing stored for child 4 before the answer";
  script->replies.push_back({false, "timeout"});
  d.settle();
  EXPECT_TRUE(cSys::fGetData("xResult_7_4").isNull());
  EXPECT_EQ(cSys::fGetData("xChildId_7"), Json(3)) << "the child is fixed only by a success";

  Json list = Json::parse(kResults);
  // Makes the list differ from kResults, so that finding it in the store proves it came from this
  // call.
  list.array()[0]["star"] = 3;
  c.fResultSync(&a, "New_Result", 4, list);
  EXPECT_EQ(cSys::fGetData("xResult_7_4"), list);
  // Compared as parsed JSON, so the spacing of the field's text does not matter.
  EXPECT_EQ(Json::parse(field(script->sent.back(), "result")), list);
  reply(success(list.dump()));
  EXPECT_EQ(cSys::fGetData("xChildId_7"), Json(4));
}

// What the device holds for child 3, what the service answers, and the list kept after.
struct MergeCase {
  const char* name;
  const char* device;  // null: nothing stored, the call only asks
  const char* service;
  const char* kept;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name; without it a
// failure would show the struct as raw bytes.
void PrintTo(const MergeCase& vCase, std::ostream* vOut) {
  *vOut << vCase.name;
}

// vTime starts with the last digit of the day, so "2 10:00:00" becomes "2024-05-02 10:00:00". The
// percentage follows from the stars, 3 giving 90, so entries with different stars differ in two
// fields.
Json result(const std::string& vGuid, int vStar, const std::string& vTime) {
  return Json::Object{{"guid", vGuid},
                      {"has_score", 1},
                      {"percent", vStar * 30},
                      {"timestamp", "2024-05-0" + vTime},
                      {"star", vStar}};
}

// "A3@2 10:00" is the entry of activity A with 3 stars at 2024-05-02 10:00:00.
Json resultList(const char* vText) {
  Json::Array out;
  std::string text = vText;
  // Takes one piece up to each comma; the last piece has none and runs to the end. An empty text
  // skips the loop and gives an empty list.
  for (std::size_t at = 0; at < text.size();) {
    std::size_t end = text.find(',', at);
    std::string one = text.substr(at, end == std::string::npos ? end : end - at);
    // For "A3@2 10:00" the guid is "A", '3' - '0' is 3, and the rest from position 3 is "2 10:00",
    // to which the seconds are added. A guid is therefore one letter and the stars one digit.
    out.push_back(result(one.substr(0, 1), one[1] - '0', one.substr(3) + ":00"));
    at = end == std::string::npos ? text.size() : end + 1;
  }
  return out;
}

class ResultMergeTest : public ConnectTest, public ::testing::WithParamInterface<MergeCase> {};

TEST_P(ResultMergeTest, TheServicesAnswerNeverTakesTheDevicesNewerResults) {
  ClockedConnect c(kUrl, kClock);
  signIn(c);
  // Setting a key without a value removes it, so the list stored by signIn() does not mix with the
  // case's own.
  cSys::fSetData("xResult_7_3");
  const MergeCase& m = GetParam();
  // A null pointer and an empty text are different cases: null sends 0 and only asks, while ""
  // sends a list with nothing in it.
  if (m.device)
    c.fResultSync(&a, "New_Result", 3, resultList(m.device));
  else
    c.fResultSync(&a, "New_Result", 3, 0);
  reply(success(resultList(m.service).dump()));
  ASSERT_EQ(a.lastSignal(), "New_Result");
  EXPECT_EQ(c.pResult(), Json(resultList(m.kept)));
  EXPECT_EQ(a.lastData().asJson()["result"], Json(resultList(m.kept)))
      << "the caller goes on with the kept list";
}

// The later timestamp wins per guid, and the device's entry wins when both are equal. Entries the
// device lacks are added after its own. A guid that comes several times in one answer is reduced
// to its latest: of days 1, 3 and 2 the entry of day 3 stays.
INSTANTIATE_TEST_SUITE_P(
    Answers, ResultMergeTest,
    ::testing::Values(
        MergeCase{"EmptyAnswer", "A3@2 10:00,B2@2 11:00", "", "A3@2 10:00,B2@2 11:00"},
        MergeCase{"OlderEntry", "A3@2 10:00", "A1@1 09:00", "A3@2 10:00"},
        MergeCase{"NewerEntry", "A1@1 09:00", "A3@2 10:00", "A3@2 10:00"},
        MergeCase{"SameTime", "A2@2 10:00", "A1@2 10:00", "A2@2 10:00"},
        MergeCase{"OtherActivities", "A3@2 10:00", "C1@3 08:00,A1@1 09:00",
                  "A3@2 10:00,C1@3 08:00"},
        MergeCase{"TwiceInTheAnswer", "", "B1@1 09:00,B3@3 09:00,B2@2 09:00", "B3@3 09:00"},
        MergeCase{"OnlyAsked", nullptr, "B1@1 09:00", "B1@1 09:00"}),
    [](const auto& i) { return std::string(i.param.name); });

TEST_F(ConnectTest, ResultReadsTheStoreAnewForTheCurrentParentAndChild) {
  ClockedConnect c(kUrl, kClock);
  signIn(c);
  EXPECT_EQ(c.pResult(), Json::parse(kResults));
  Json other = Json::parse(
      R"([{"guid":"L02U05_Match","has_score":0,"percent":0,"timestamp":"2024-05-02 11:00:00","star":0}])");
  // Written straight into the store, past the client, which then has to find it there; the request
  // for child 5 is left unanswered so that no answer can supply the list.
  cSys::fSetData("xResult_7_5", other);
  c.fResultSync(&a, "Service", 5, 0);
  EXPECT_EQ(c.pResult(), other) << "the other child's list, from the store";
  // Removing the key is seen by the next read at once, so the client cannot be holding a copy.
  cSys::fSetData("xResult_7_5");
  EXPECT_TRUE(c.pResult().isNull());
}

TEST_F(ConnectTest, SignOutForgetsTheSignInAndKeepsTheChildData) {
  {
    // The inner scope destroys the client before the store is checked, so what is found below is
    // what a later run would read.
    ClockedConnect c(kUrl, kClock);
    signIn(c);
    c.fUpdateGameAccessData(&a, "Service", 1, 2);
    reply(success(R"({"access_level":1,"access_unit":2})"));
    EXPECT_TRUE(c.pSignedIn());
    size_t sent = script->sent.size();
    c.fSignOut();
    EXPECT_EQ(script->sent.size(), sent) << "no request is sent";
    EXPECT_FALSE(c.pSignedIn());
    EXPECT_EQ(c.pParentId(), 0);
    EXPECT_EQ(c.pChildId(), 0);
    // A call made after the sign-out shows its token: with the digest gone from memory too, it is
    // the hash of "null" and the time.
    c.fAccountSync(&a, "Service");
    EXPECT_EQ(field(script->sent.back(), "xToken"),
              cSHA256::fHash("null" + field(script->sent.back(), "xNow")));
  }
  for (std::string gone : {"xAccount", "xParentId", "xPassword", "xChildId_7"})
    EXPECT_TRUE(cSys::fGetData(gone).isNull()) << gone;
  // The flag is written as false rather than removed, unlike the keys of the sign-in above.
  EXPECT_EQ(cSys::fGetData("xSignedIn"), Json(false));
  EXPECT_EQ(cSys::fGetData("xChildList_7"), Json::parse(R"([{"id":3,"full_name":"Mia"}])"));
  EXPECT_EQ(cSys::fGetData("xResult_7_3"), Json::parse(kResults));
  EXPECT_EQ(cSys::fGetData("xGameAccessData_7_3"),
            Json::parse(R"({"access_level":1,"access_unit":2})"));
}

TEST_F(ConnectTest, ANewClientReadsTheStoredSignIn) {
  {
    // On an empty store the ids read as 0 and the data as null, so a first start needs no special
    // case.
    ClockedConnect empty(kUrl, kClock);
    EXPECT_FALSE(empty.pSignedIn());
    EXPECT_EQ(empty.pParentId(), 0);
    EXPECT_EQ(empty.pChildId(), 0);
    EXPECT_TRUE(empty.pChildList().isNull());
    EXPECT_TRUE(empty.pGameAccessData().isNull());
    EXPECT_TRUE(empty.pResult().isNull());
  }
  {
    ClockedConnect c(kUrl, kClock);
    signIn(c);
    c.fRetrieveGameAccessData(&a, "Service");
    reply(success(R"({"access_level":2,"access_unit":6})"));
  }
  ClockedConnect c(kUrl, kClock);
  EXPECT_TRUE(c.pSignedIn());
  EXPECT_EQ(c.pParentId(), 7);
  EXPECT_EQ(c.pChildId(), 3);
  EXPECT_EQ(c.pChildList(), Json::parse(R"([{"id":3,"full_name":"Mia"}])"));
  EXPECT_EQ(c.pGameAccessData(), Json::parse(R"({"access_level":2,"access_unit":6})"));
  EXPECT_EQ(c.pResult(), Json::parse(kResults));
  // The token of the new client's first call proves that the digest came back from the store,
  // since nobody typed the password again.
  c.fAccountSync(&a, "Service");
  EXPECT_EQ(field(script->sent.back(), "xToken"),
            cSHA256::fHash(kDigest + field(script->sent.back(), "xNow")));
}

TEST_F(ConnectTest, AnAnswerWithNoCallPendingIsDropped) {
  ClockedConnect c(kUrl, kClock);
  // Hands the client the loader's two signals, success and error, without a call before them.
  // Accepting the first would make 9 the parent.
  cSys::fDispatch(&c, "Connect", Value(success(R"({"parent_id":9})")));
  cSys::fDispatch(&c, "Connect-ERROR", Value("late"));
  EXPECT_TRUE(a.heard.empty());
  EXPECT_EQ(c.pParentId(), 0);
}

// A call made while another's request is out takes it over: the old answer, which nothing tells
// apart from the new one's, is dropped, and the new request goes out after it.
TEST_F(ConnectTest, ACallThatTakesOverWaitsForTheAnswerOnTheWire) {
  ClockedConnect c(kUrl, kClock);
  signIn(c);
  // A second listener, so that the test can tell which of the two callers an answer reaches.
  Answers first;
  cSys::fSetData("xResult_7_3", Json::parse(kResults));
  c.fResultSync(&first, "OfflineResultSync", 3, Json::parse(kResults));
  // Counted while the first request is out; the second call must leave this number as it is until
  // that request has been answered.
  const std::size_t sent = script->sent.size();
  c.fUpdateGameAccessData(&a, "New_AccessData", 1, 2);
  EXPECT_EQ(script->sent.size(), sent) << "posted while another request was out";
  // A well-formed answer to the first call. It must reach neither listener, yet its arrival is
  // what releases the waiting request.
  reply(success("[]"));
  EXPECT_TRUE(first.heard.empty());
  EXPECT_TRUE(a.heard.empty()) << "the old answer passed for the new one";
  ASSERT_EQ(script->sent.size(), sent + 1);
  EXPECT_EQ(field(script->sent.back(), "Command"), "UpdateGameAccessData");
  reply(success(R"({"access_level":1,"access_unit":2})"));
  ASSERT_EQ(a.heard.size(), 1u);
  EXPECT_EQ(a.lastSignal(), "New_AccessData");
  EXPECT_TRUE(first.heard.empty());
  // A failed request on the wire counts the same.
  c.fAccountSync(&first, "Service");
  c.fGetVersion(&a, "Get_Version");
  script->replies.push_back({false, "timeout"});
  // Two answers are now queued: the failure belongs to the account sync on the wire and the
  // version to the call that took over, which goes out after the failure.
  reply(R"({"status":"success","result":{"version":"1.4.0"}})");
  d.settle();
  EXPECT_TRUE(first.heard.empty());
  EXPECT_EQ(a.lastSignal(), "Get_Version");
}

TEST_F(ConnectTest, NoDigestTokenOrEncipheredFieldReachesTheLog) {
  ClockedConnect c(kUrl, kClock);
  // Three answers are refused or followed by secrets in play: a sign-up answered with no JSON, a
  // full sign-in, and a password change whose time difference cannot be read.
  c.fSignUp(&a, "Service", "ana@example.com", "secret123", {});
  reply("not json");
  signIn(c);
  c.fChangePassword(&a, "Service", "newsecret456");
  reply(R"({"status":"time_sync","result":{"time_diff":"x"}})");
  std::vector<std::string> secrets{kDigest, kSignUpField, kChangeField, kNewDigest};
  for (const auto& r : script->sent) secrets.push_back(field(r, "xToken"));
  // Without this the loop below would pass on an empty trace and prove nothing.
  ASSERT_FALSE(d.runtime().traceLines().empty()) << "the refused answers are logged";
  for (const auto& line : d.runtime().traceLines())
    for (const auto& s : secrets) EXPECT_EQ(line.find(s), std::string::npos) << line;
}

// Every key in the runtime's store file.
std::set<std::string> storedKeys(const std::string& vPath) {
  // Both handles start as null, since sqlite3_finalize() and sqlite3_close() accept null; the
  // clean-up below can then run whichever step failed.
  sqlite3* db = nullptr;
  std::set<std::string> keys;
  sqlite3_stmt* st = nullptr;
  // Opened read-only, so that looking at the store can neither create the file nor change it. If a
  // step fails, the set stays empty.
  if (sqlite3_open_v2(vPath.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
      sqlite3_prepare_v2(db, "SELECT key FROM data", -1, &st, nullptr) == SQLITE_OK) {
    while (sqlite3_step(st) == SQLITE_ROW)
      keys.emplace(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
  }
  sqlite3_finalize(st);
  sqlite3_close(db);
  return keys;
}

// Starts the runtime with the setting "test-prefix", which the client takes over as
// cConnect::xTest.
class PrefixedConnectTest : public ConnectTest {
 protected:
  PrefixedConnectTest() : ConnectTest({{"test-prefix", "qa_"}}) {}
};

TEST_F(ConnectTest, AnAnswerThatComesAfterSignOutIsDropped) {
  ClockedConnect c(kUrl, kClock);
  signIn(c);
  // The request is still out when the parent signs out. Its answer would now be stored under
  // parent 0 and child 0, the two keys counted below.
  c.fResultSync(&a, "OfflineResultSync", 3, Json::parse(kResults));
  c.fSignOut();
  reply(success(kResults));
  EXPECT_TRUE(a.heard.empty());
  std::set<std::string> keys = storedKeys(d.storage() + "/store.db");
  EXPECT_EQ(keys.count("xChildId_0"), 0u);
  EXPECT_EQ(keys.count("xResult_0_0"), 0u);
  // The next call goes out and is answered as its own.
  c.fSignIn(&a, "Service", "ana@example.com", "secret123");
  reply(success(R"({"parent_id":7})"));
  EXPECT_EQ(a.lastSignal(), "Service");
  EXPECT_EQ(c.pParentId(), 7);
}

TEST_F(PrefixedConnectTest, EveryStoreKeyBeginsWithThePrefix) {
  // Values under the bare keys are not the test store's.
  cSys::fSetData("xParentId", 99);
  {
    ClockedConnect c(kUrl, kClock);
    EXPECT_EQ(cConnect::xTest, "qa_");
    // The bare key holds 99, but the client looks for "qa_xParentId", which is not there yet, and
    // reads 0.
    EXPECT_EQ(c.pParentId(), 0);
    signIn(c);
    c.fUpdateGameAccessData(&a, "Service", 1, 1);
    reply(success(R"({"access_level":1,"access_unit":1})"));
    c.fRetrieveGameAccessData(&a, "Service");
    reply(success(R"({"access_level":1,"access_unit":1})"));
    // The sign-out and the second sign-in bring "qa_xSignedIn" to its written false and remove the
    // chosen child, which is why "qa_xChildId_7" is not in the list below.
    c.fSignOut();
    c.fSignIn(&a, "Service", "ana@example.com", "secret123");
    reply(success(R"({"parent_id":7})"));
  }
  ClockedConnect again(kUrl, kClock);
  EXPECT_EQ(again.pParentId(), 7);
  EXPECT_EQ(again.pChildList(), Json::parse(R"([{"id":3,"full_name":"Mia"}])"));
  EXPECT_EQ(cSys::fGetData("xParentId"), Json(99));

  std::set<std::string> keys = storedKeys(d.storage() + "/store.db");
  // The bare key was put there by this test, not by the client, so it is taken out before the
  // whole set is compared.
  keys.erase("xParentId");
  EXPECT_EQ(keys,
            (std::set<std::string>{"qa_xAccount", "qa_xParentId", "qa_xPassword", "qa_xChildList_7",
                                   "qa_xResult_7_3", "qa_xGameAccessData_7_3", "qa_xSignedIn",
                                   "qa_xSent_7_3", "qa_xLastSent_7_3"}));
}

}  // namespace
