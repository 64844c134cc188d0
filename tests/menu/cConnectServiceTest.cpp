// The web-service client over HTTP against a real ovan-service on a loopback port: a parent's
// whole road from sign-up to sign-out, the clock synchronisation, refusals, a service that is
// down and an answer that is not JSON.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <regex>

#include "Answers.h"
#include "ClockedConnect.h"
#include "CurlHttp.h"
#include "LoopbackService.h"
#include "PrintJson.h"
#include "RecordingHttp.h"
#include "TestDriver.h"
#include "TextServer.h"
#include "cSHA256.h"

namespace {

const std::string kEmail = "ana@example.com";
const std::string kPassword = "secret123";

double systemMs() {
  return std::chrono::duration<double, std::milli>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// The first field of that name. A missing one gives a text that is no number, so a test that
// passes it to stoll fails with an exception instead of reading a 0.
std::string field(const FormFields& vFields, const std::string& vName) {
  for (const auto& [k, v] : vFields)
    if (k == vName) return v;
  return "<none>";
}

// percent follows the stars, 3 giving 90; vTime is what the merge goes by.
Json entry(const std::string& vGuid, int vStar, const std::string& vTime) {
  return Json::Object{{"guid", vGuid},
                      {"has_score", 1},
                      {"percent", vStar * 30},
                      {"timestamp", vTime},
                      {"star", vStar}};
}

// Puts the runtime's own libcurl backend into the runtime, behind a recorder of what it sends;
// answers the backend, whose transfers the test loop waits on.
CurlHttp& installCurl(std::shared_ptr<RecordingHttp::Sent>* vSent = nullptr) {
  auto curl = std::make_unique<CurlHttp>();
  // Taken before the move: the runtime owns the backend through the recorder, so the reference
  // holds only as long as that recorder stays installed.
  CurlHttp& backend = *curl;
  auto sent = RecordingHttp::install(std::move(curl));
  if (vSent) *vSent = std::move(sent);
  return backend;
}

// Runs the loop until vAnswers has heard one more answer, each turn blocked until a transfer has
// something to do; false when none came. The bound on turns only ends a test that hangs.
bool answered(TestDriver& vDriver, CurlHttp& vHttp, const Answers& vAnswers) {
  // Counted after the call was made, so only an answer that the loop below delivers is seen.
  std::size_t before = vAnswers.heard.size();
  for (int turn = 0; turn < 1000 && vAnswers.heard.size() == before; ++turn) {
    vHttp.wait(100);
    vDriver.settle();
  }
  return vAnswers.heard.size() > before;
}

// The stars per activity of a result list.
std::map<std::string, int> stars(const Json& vList) {
  // Order, percent and time drop out, so two lists compare equal by guid and stars alone; of
  // entries with one guid the last counts.
  std::map<std::string, int> out;
  for (const auto& e : vList.asArray()) out[e["guid"].asString()] = e["star"].asNumber();
  return out;
}

class ConnectServiceTest : public ::testing::Test {
 protected:
  ConnectServiceTest() : d({{"endpoint", service.endpoint()}}), http(installCurl(&sent)) {}

  // Makes a call and waits for its answer, which must be vSignal.
  void expect(const std::string& vSignal, const std::function<void()>& vCall) {
    vCall();
    // A failed ASSERT leaves only this method; the test body goes on with its next line.
    ASSERT_TRUE(answered(d, http, a)) << "no answer, expected " << vSignal;
    ASSERT_EQ(a.lastSignal(), vSignal)
        << (a.lastData().isJson() ? a.lastData().asJson().dump() : a.lastData().asText());
  }
  // Needs a last answer that is JSON: refusals are, while the Error signals here carry text.
  const Json& result() const { return a.lastData().asJson()["result"]; }

  // A parent signed up and signed in, with one child; answers the child's id.
  std::int32_t signedInWithChild(cConnect& c) {
    expect("Service", [&] {
      c.fSignUp(&a, "Service", kEmail, kPassword,
                {{"first_name", "Ana"}, {"last_name", "Lee"}, {"country_id", "7"}});
    });
    expect("Service", [&] { c.fSignIn(&a, "Service", kEmail, kPassword); });
    expect("Service", [&] { c.fCreateChild(&a, "Service", "Mia"); });
    // The child's id is read from the list that this sync fetches, not from the answer to the
    // creation.
    expect("Service", [&] { c.fAccountSync(&a, "Service"); });
    return c.pChildList().asArray().at(0)["id"].asNumber();
  }

  // The order of the members matters: service comes first because d takes its endpoint, d before
  // http because the backend goes into the runtime of d, and sent before http because installCurl
  // fills it, which a later initialisation would undo. Taken down in reverse, the service outlives
  // the client side.
  LoopbackService service;
  TestDriver d;
  std::shared_ptr<RecordingHttp::Sent> sent;
  CurlHttp& http;
  Answers a;
};

// Three clients take turns over one store: the first signs up and fills the service, the second
// starts with the account but without the results, the third starts after the sign-out. What each
// finds at its start is what the steps before left in the store.
TEST_F(ConnectServiceTest, AParentSignsUpSignsInPlaysAndSignsOutKeepingTheChildData) {
  std::int32_t parent = 0, child = 0;
  const Json first = Json::Array{entry("LVL01_U01A01", 2, "2024-05-01 10:00:00"),
                                 entry("LVL01_U01A02", 1, "2024-05-01 10:05:00")};
  {
    cConnect c(service.endpoint());
    expect("Service", [&] {
      c.fSignUp(&a, "Service", kEmail, kPassword,
                {{"first_name", "Ana"}, {"last_name", "Lee"}, {"country_id", "7"}});
    });
    expect("Service", [&] { c.fSignIn(&a, "Service", kEmail, kPassword); });
    parent = c.pParentId();
    EXPECT_GT(parent, 0);
    EXPECT_EQ(result()["parent_id"], Json(parent));
    EXPECT_EQ(cSys::fGetData("xAccount"), Json(kEmail));
    EXPECT_EQ(cSys::fGetData("xParentId"), Json(parent));
    EXPECT_EQ(cSys::fGetData("xPassword"), Json(cSHA256::fHash(kPassword)));

    expect("Service", [&] { c.fAccountSync(&a, "Service"); });
    EXPECT_TRUE(c.pSignedIn());
    EXPECT_EQ(c.pChildList(), Json(Json::Array{}));
    EXPECT_EQ(cSys::fGetData("xSignedIn"), Json(true));

    expect("Service", [&] { c.fCreateChild(&a, "Service", "Mia"); });
    expect("Service", [&] { c.fAccountSync(&a, "Service"); });
    ASSERT_EQ(c.pChildList().size(), 1u);
    EXPECT_EQ(c.pChildList().asArray()[0]["full_name"], Json("Mia"));
    child = c.pChildList().asArray()[0]["id"].asNumber();
    EXPECT_EQ(cSys::fGetData("xChildList_" + std::to_string(parent)), c.pChildList());

    // Device to service.
    expect("Service", [&] { c.fResultSync(&a, "Service", child, first); });
    EXPECT_EQ(stars(result()), stars(first));
    EXPECT_EQ(c.pChildId(), child);
    EXPECT_EQ(cSys::fGetData("xChildId_" + std::to_string(parent)), Json(child));

    expect("Service", [&] { c.fRetrieveGameAccessData(&a, "Service"); });
    EXPECT_EQ(c.pGameAccessData(), Json::parse(R"({"access_level":1,"access_unit":1})"));
    expect("Service", [&] { c.fUpdateGameAccessData(&a, "Service", 2, 5); });
    expect("Get_Version", [&] { c.fGetVersion(&a, "Get_Version"); });
    EXPECT_EQ(result()["version"], Json("1.4.0"));
  }
  {
    // Another device of the same parent: service to device, and a merge both ways.
    cSys::fSetData("xResult_" + std::to_string(parent) + "_" + std::to_string(child));
    cConnect c(service.endpoint());
    EXPECT_TRUE(c.pResult().isNull());
    // The 0 stands where a list would and offers no results, so what comes back is the service's
    // own.
    expect("Service", [&] { c.fResultSync(&a, "Service", child, 0); });
    EXPECT_EQ(stars(c.pResult()), stars(first));

    // Against the stored entries, the first is newer and lifts 2 stars to 3; the second is older
    // than its stored one and so loses, although it has 3 stars against 1; the third is new and is
    // added.
    const Json offered = Json::Array{entry("LVL01_U01A01", 3, "2024-05-02 09:00:00"),
                                     entry("LVL01_U01A02", 3, "2024-04-30 09:00:00"),
                                     entry("LVL01_U02A01", 1, "2024-05-02 09:10:00")};
    expect("New_Result", [&] { c.fResultSync(&a, "New_Result", child, offered); });
    std::map<std::string, int> merged{
        {"LVL01_U01A01", 3}, {"LVL01_U01A02", 1}, {"LVL01_U02A01", 1}};
    EXPECT_EQ(stars(result()), merged) << "the newest timestamp of each activity wins";
    EXPECT_EQ(stars(c.pResult()), merged);

    expect("Service", [&] { c.fRetrieveGameAccessData(&a, "Service"); });
    EXPECT_EQ(c.pGameAccessData(), Json::parse(R"({"access_level":2,"access_unit":5})"));
    // Level 1, unit 2 lies behind the stored level 2, unit 5.
    expect("Service", [&] { c.fUpdateGameAccessData(&a, "Service", 1, 2); });
    EXPECT_EQ(result()["access_unit"], Json(5)) << "progress never goes back";

    c.fSignOut();
    EXPECT_FALSE(c.pSignedIn());
  }
  // Sign-out drops the account and the chosen child; child list, results and access, under keys
  // that carry the ids, stay for the next sign-in.
  for (const std::string& gone : std::vector<std::string>{"xAccount", "xParentId", "xPassword",
                                                          "xChildId_" + std::to_string(parent)})
    EXPECT_TRUE(cSys::fGetData(gone).isNull()) << gone;
  std::string pc = std::to_string(parent) + "_" + std::to_string(child);
  EXPECT_FALSE(cSys::fGetData("xChildList_" + std::to_string(parent)).isNull());
  EXPECT_FALSE(cSys::fGetData("xResult_" + pc).isNull());
  EXPECT_FALSE(cSys::fGetData("xGameAccessData_" + pc).isNull());

  cConnect c(service.endpoint());
  EXPECT_FALSE(c.pSignedIn());
  EXPECT_EQ(c.pParentId(), 0);
  expect("Service", [&] { c.fSignIn(&a, "Service", kEmail, kPassword); });
  EXPECT_EQ(c.pParentId(), parent);
  expect("Service", [&] { c.fAccountSync(&a, "Service"); });
  expect("Service", [&] { c.fDeleteChild(&a, "Service", child); });
  expect("Service", [&] { c.fAccountSync(&a, "Service"); });
  EXPECT_EQ(c.pChildList(), Json(Json::Array{}));

  // Nothing secret went to the log: no digest, token or enciphered field.
  std::regex hexRun("[0-9a-f]{32}");
  // The search finds 32 digits inside a longer run too, such as the 64 of a SHA-256 hash in hex.
  for (const auto& line : d.runtime().traceLines())
    EXPECT_FALSE(std::regex_search(line, hexRun)) << line;
}

TEST_F(ConnectServiceTest, ATimeSyncRoundCorrectsAClockAnHourSlow) {
  ClockedConnect c(service.endpoint(), systemMs() - 3600e3);
  expect("Service", [&] {
    c.fSignUp(&a, "Service", kEmail, kPassword,
              {{"first_name", "Ana"}, {"last_name", "Lee"}, {"country_id", "7"}});
  });
  ASSERT_EQ(sent->size(), 2u) << "one time_sync, then the same request again";
  // deltaTime counts seconds, systemMs milliseconds: 3600e3 taken off gives 3600, with 5 seconds
  // of room for the time the exchange takes.
  EXPECT_GE(c.deltaTime(), 3600);
  EXPECT_LE(c.deltaTime(), 3605);
  EXPECT_EQ(std::stoll(field(sent->at(1), "xNow")) - std::stoll(field(sent->at(0), "xNow")),
            c.deltaTime());
  // The repeat is made anew for the corrected time, so its token differs, while the password field
  // stays the same.
  EXPECT_NE(field(sent->at(1), "xToken"), field(sent->at(0), "xToken"));
  EXPECT_EQ(field(sent->at(1), "password"), field(sent->at(0), "password"));

  // The offset stays: the next call is within the service's window at once, apart from the
  // service moving a reused second on.
  expect("Service", [&] { c.fSignIn(&a, "Service", kEmail, kPassword); });
  // Two requests for the sign-up, then one or, after a reused second, two for the sign-in; index 2
  // is the first of these.
  EXPECT_LE(sent->size(), 4u);
  auto now = static_cast<long long>(systemMs() / 1000);
  EXPECT_LE(std::abs(std::stoll(field(sent->at(2), "xNow")) - now), 60);
}

TEST_F(ConnectServiceTest, AClockTwoDaysOffIsFollowedTwiceThenTheCallFails) {
  ClockedConnect c(service.endpoint(), systemMs() - 2 * 86400e3);
  expect("ServiceError", [&] { c.fForgetPassword(&a, "Service", kEmail); });
  // The first request and two repeats. Two days are 172800 seconds, so the offset capped at 86400
  // leaves the clock a day short and the third answer is still time_sync.
  EXPECT_EQ(sent->size(), 3u);
  EXPECT_EQ(c.deltaTime(), 86400) << "one day at most";
  EXPECT_EQ(Json::parse(a.lastData().asText())["status"], Json("time_sync"));
}

TEST_F(ConnectServiceTest, RefusalsNameTheirSignalByErrorCode) {
  cConnect c(service.endpoint());
  std::int32_t child = signedInWithChild(c);
  std::int32_t parent = c.pParentId();

  // 5: a field the service cannot take.
  expect("New_ResultFailed", [&] { c.fCreateChild(&a, "New_Result", "   "); });
  EXPECT_EQ(result()["error_code"], Json(5));
  EXPECT_EQ(d.runtime().message(), result()["msg"].asString());
  // The signal carries the caller's name for code 5; codes 17 and 20 below give ServiceFailed
  // although the call is again named New_Result.
  expect("New_ResultFailed", [&] { c.fResultSync(&a, "New_Result", child, Json("nonsense")); });
  EXPECT_EQ(result()["error_code"], Json(5));

  // 17: the stored digest no longer matches the account.
  cSys::fSetData("xPassword", cSHA256::fHash("an old password"));
  {
    cConnect stale(service.endpoint());
    expect("ServiceFailed", [&] { stale.fAccountSync(&a, "New_Result"); });
    EXPECT_EQ(result()["error_code"], Json(17));
  }
  // 20: an account the service does not know.
  cSys::fSetData("xParentId", 999999);
  // Cleared first, so that the flag found missing below shows that the refusal did not set it.
  cSys::fSetData("xSignedIn");
  cConnect unknown(service.endpoint());
  expect("ServiceFailed", [&] { unknown.fAccountSync(&a, "New_Result"); });
  EXPECT_EQ(result()["error_code"], Json(20));
  EXPECT_EQ(d.runtime().message(), result()["msg"].asString());
  EXPECT_FALSE(unknown.pSignedIn());
  EXPECT_TRUE(cSys::fGetData("xSignedIn").isNull()) << "a refusal stores nothing";
  EXPECT_TRUE(cSys::fGetData("xChildList_999999").isNull());
  EXPECT_EQ(cSys::fGetData("xChildList_" + std::to_string(parent)).size(), 1u);
}

TEST_F(ConnectServiceTest, AWrongPasswordIsRefusedAndNotStored) {
  cConnect c(service.endpoint());
  signedInWithChild(c);
  // The sign-out clears the stored account first; otherwise the values of the good sign-in would
  // still be there for the checks below.
  c.fSignOut();
  expect("ServiceFailed", [&] { c.fSignIn(&a, "Service", kEmail, "not the password"); });
  EXPECT_EQ(result()["error_code"], Json(3)) << "the form's own call is named Service";
  EXPECT_TRUE(cSys::fGetData("xPassword").isNull());
  EXPECT_TRUE(cSys::fGetData("xParentId").isNull());
}

TEST(ConnectServiceDown, AServiceThatIsDownAnswersErrorAndStoresNothing) {
  std::string endpoint;
  {
    // Made here and not by the fixture, which would keep its service running: the block ends this
    // one and only its address is left.
    LoopbackService gone;
    endpoint = gone.endpoint();
  }
  TestDriver d({{"endpoint", endpoint}});
  CurlHttp& http = installCurl();
  Answers a;
  cConnect c(endpoint);
  c.fSignIn(&a, "Service", kEmail, kPassword);
  ASSERT_TRUE(answered(d, http, a));
  EXPECT_EQ(a.lastSignal(), "ServiceError");
  EXPECT_TRUE(a.lastData().isText());
  EXPECT_FALSE(a.lastData().asText().empty());
  EXPECT_TRUE(cSys::fGetData("xPassword").isNull());
  // A refusal puts its msg on the runtime; a failed connection leaves no message there.
  EXPECT_EQ(d.runtime().message(), "");
}

TEST(ConnectNotJson, AnAnswerThatIsNotJsonIsAnErrorWithTheText) {
  const std::string page = "<html><body>502 Bad Gateway</body></html>";
  TextServer server(page);
  TestDriver d({{"endpoint", server.endpoint()}});
  CurlHttp& http = installCurl();
  Answers a;
  cConnect c(server.endpoint());
  c.fResultSync(&a, "OfflineResultSync", 3, 0);
  ASSERT_TRUE(answered(d, http, a));
  // The signal is the caller's name with Error added, and the page's text comes through unchanged.
  EXPECT_EQ(a.lastSignal(), "OfflineResultSyncError");
  EXPECT_EQ(a.lastData().asText(), page);
}

}  // namespace
