// The web service over loopback: each command as the player sends it, and the answers it reads.
#include "Crypto.h"
#include "RunningService.h"
#include "ServiceClient.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <sys/stat.h>
#include <fstream>
#include <regex>

using json = nlohmann::json;

namespace {

// Runs the service inside the test process and checks its answers to commands, form bodies and
// media requests sent over loopback. GoogleTest builds a new fixture for each test, so accounts,
// mails, failure counts and the clock start afresh. Clients made by the fixture share one clock
// with the service: building an envelope moves it on by a second, and the service then reads that
// same second, so offsets are exact and tokens differ from request to request. Tests use call()
// for the player's behaviour, and post() or the bare HTTP client where an answer must be seen
// before time_sync is followed.
class ServiceTest : public testing::Test {
 protected:
  // Must stay above client: members are initialised in order of declaration, and client takes its
  // port and clock from the running service. They are destroyed in reverse, so the client goes
  // before the service stops.
  RunningService service;
  ServiceClient client{service.port(), service.clock()};

  // A further device: it has no digest and parent 0 until it signs in, but draws its times from
  // the same counter as the other clients.
  ServiceClient newClient() { return ServiceClient(service.port(), service.clock()); }

  // Records a failure when the answer is no "fail", then still returns a code, -1 when there is
  // none. It uses EXPECT because ASSERT cannot be used in a function that returns a value.
  static int code(const json& vAnswer) {
    EXPECT_EQ(vAnswer["status"], "fail") << vAnswer.dump();
    return vAnswer["result"].value("error_code", -1);
  }
  // vPercent is a json value so that a test can pass a whole number, a fraction or, to be refused,
  // a text. The fields are those the service gives back, so an entry can be compared with an
  // answer directly.
  static json entry(const std::string& vGuid, const std::string& vStamp, int vStar,
                    json vPercent = 50) {
    return {{"guid", vGuid},
            {"has_score", 1},
            {"percent", vPercent},
            {"timestamp", vStamp},
            {"star", vStar}};
  }
};

TEST_F(ServiceTest, SignUpSignInAndChildrenUpToThree) {
  EXPECT_EQ(client.signUp("Ada@Example.org", "password1"),
            json({{"status", "success"}, {"result", json::object()}}));
  // Addresses are compared without regard to case.
  json in = client.signIn("ada@example.org", "password1");
  ASSERT_EQ(in["status"], "success") << in.dump();
  EXPECT_GT(in["result"]["parent_id"].get<int>(), 0);

  // An account without children answers an empty list, not a missing field.
  json sync = client.call("AccountSync");
  ASSERT_EQ(sync["status"], "success");
  EXPECT_EQ(sync["result"]["child"], json::array());

  for (const char* name : {"Kim", "Lee", "Sam"})
    EXPECT_EQ(client.call("CreateChild", {{"child_full_name", name}})["status"], "success");
  // Three children are the limit, and the fourth is refused with 6. The limit counts the children
  // there are now: once Lee is deleted below, the same name is accepted.
  EXPECT_EQ(code(client.call("CreateChild", {{"child_full_name", "Max"}})), 6);

  sync = client.call("AccountSync");
  ASSERT_EQ(sync["result"]["child"].size(), 3u);
  EXPECT_EQ(sync["result"]["child"][2]["full_name"], "Sam");
  // The list comes in order of creation, so index 1 is Lee.
  auto lee = sync["result"]["child"][1]["id"].get<std::int64_t>();

  EXPECT_EQ(client.call("DeleteChild", {{"child_id", std::to_string(lee)}})["status"], "success");
  // Deleting twice is told apart from success: a child that is gone answers 7, the same code as
  // another parent's child.
  EXPECT_EQ(code(client.call("DeleteChild", {{"child_id", std::to_string(lee)}})), 7);
  sync = client.call("AccountSync");
  ASSERT_EQ(sync["result"]["child"].size(), 2u);
  EXPECT_EQ(client.call("CreateChild", {{"child_full_name", "Max"}})["status"], "success");
}

// The answer is written without a JSON tree: names that need escapes come back as they went in.
TEST_F(ServiceTest, AccountSyncAnswersEveryChildAsNamed) {
  ASSERT_EQ(client.signUp("names@example.org", "password1")["status"], "success");
  json in = client.signIn("names@example.org", "password1");
  ASSERT_EQ(in["status"], "success") << in.dump();
  // Filled with the identifiers the service hands out, so that the whole answer can be compared:
  // an extra field, another order or a changed character fails the test.
  json children = json::array();
  for (const char* name : {"Zo\u00eb \"Z\" O'Neil", "back\\slash", "\u674e \u5c0f\u9f8d"}) {
    json made = client.call("CreateChild", {{"child_full_name", name}});
    ASSERT_EQ(made["status"], "success") << made.dump();
    children.push_back({{"id", made["result"]["id"]}, {"full_name", name}});
  }
  EXPECT_EQ(client.call("AccountSync"),
            json({{"status", "success"},
                  {"result", {{"parent_id", in["result"]["parent_id"]}, {"child", children}}}}));
}

TEST_F(ServiceTest, ANewAccountIsWelcomedByMail) {
  ASSERT_EQ(client.signUp("wa@example.org", "password1")["status"], "success");
  // mails() waits until the mailer is idle before it reads the outbox, so the count does not
  // depend on timing.
  auto mails = service.mails();
  ASSERT_EQ(mails.size(), 1u);
  EXPECT_NE(mails[0].find("To: wa@example.org"), std::string::npos);
  EXPECT_NE(mails[0].find("Subject: Welcome to Ovan"), std::string::npos);
  EXPECT_NE(mails[0].find("Welcome to Ovan, Ada!"), std::string::npos);
  // A refused sign-up opens no account and sends nothing.
  ServiceClient other = newClient();
  // The password field is enciphered with a key the service does not share, which is code 8.
  EXPECT_EQ(code(other.signUp("wb@example.org", "password1", "OtherKey")), 8);
  EXPECT_EQ(service.mails().size(), 1u);
}

TEST_F(ServiceTest, TakenAddressAndWrongPasswordTellNothing) {
  // The two sign-ups differ in password, yet the answers must be equal as a whole; a difference
  // would show that the address is taken.
  json first = client.signUp("bo@example.org", "password1");
  json again = newClient().signUp("bo@example.org", "another22");
  EXPECT_EQ(first, again);
  // The owner is welcomed by mail, and hears of the second sign-up by mail: both go to the owner.
  auto mails = service.mails();
  ASSERT_EQ(mails.size(), 2u);
  for (const auto& mail : mails) EXPECT_NE(mail.find("To: bo@example.org"), std::string::npos);
  EXPECT_EQ(std::count_if(mails.begin(), mails.end(),
                          [](auto& m) { return m.find("already has one") != std::string::npos; }),
            1);

  // A wrong password and an unknown address give equal answers too, not merely the same code.
  json wrong = newClient().signIn("bo@example.org", "another22");
  json unknown = newClient().signIn("nobody@example.org", "another22");
  EXPECT_EQ(code(wrong), 3);
  EXPECT_EQ(wrong, unknown);
  // The first password still opens the account, so the second sign-up did not replace it.
  EXPECT_EQ(client.signIn("bo@example.org", "password1")["status"], "success");
}

// Each case starts from a form that is accepted and spoils one field. Code 5 stands for a bad
// field, code 8 for a password that cannot be deciphered to a digest.
TEST_F(ServiceTest, SignUpFieldsAreChecked) {
  struct Case {
    const char* what;
    ServiceClient::Fields fields;
    int code;
  };
  std::string digest = ServiceClient::digestOf("password1");
  std::string good = Crypto::aes128EcbEncryptHex("OvanKey14", digest);
  // Gives the good form with one field changed, or removed when the value is "<absent>". The good
  // value of the password comes from the digest above.
  auto with = [&](const char* vName, std::string vValue) {
    ServiceClient::Fields f = {{"email", "cy@example.org"},
                               {"password", good},
                               {"first_name", "Cy"},
                               {"last_name", "Ng"},
                               {"country_id", "7"}};
    for (auto& [k, v] : f)
      if (k == vName) v = vValue;
    if (vValue == "<absent>") std::erase_if(f, [&](auto& p) { return p.first == vName; });
    return f;
  };
  const Case cases[] = {
      {"an address without @", with("email", "cy.example.org"), 5},
      {"an empty first name", with("first_name", "  "), 5},
      {"no country (no entry of the list matched)", with("country_id", "<absent>"), 5},
      {"a country the list does not hold", with("country_id", "999"), 5},
      {"a password enciphered with another key",
       with("password", Crypto::aes128EcbEncryptHex("OtherKey", digest)), 8},
      {"a password that is not hexadecimal", with("password", "zz"), 8},
  };
  for (const auto& c : cases) {
    // call() is used directly here, so the digest that signUp() would set for the envelope is set
    // by hand.
    client.digest = digest;
    EXPECT_EQ(code(client.call("SignUp", c.fields)), c.code) << c.what;
  }
  client.digest = digest;
  // Putting the good address back in place leaves the form unaltered, and it passes: the refusals
  // above were due to the one changed field.
  EXPECT_EQ(client.call("SignUp", with("email", "cy@example.org"))["status"], "success");
}

TEST_F(ServiceTest, StoredDigestsAreSealedAndTheKeyIsPrivate) {
  client.signUp("di@example.org", "password1");
  sqlite3* db = nullptr;
  // The test reads the file behind the service's back, through a connection of its own.
  ASSERT_EQ(sqlite3_open((service.settings().dataDir / "ovan-service.db").c_str(), &db), SQLITE_OK);
  sqlite3_stmt* stmt = nullptr;
  sqlite3_prepare_v2(db, "SELECT digest FROM parents", -1, &stmt, nullptr);
  ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
  // Copied into a string at once, because SQLite's pointer ends with sqlite3_finalize().
  std::string stored = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
  sqlite3_finalize(stmt);
  sqlite3_close(db);
  // Searched as a part, not compared as a whole: the plain digest with something put before or
  // after it would fail as well.
  EXPECT_EQ(stored.find(ServiceClient::digestOf("password1")), std::string::npos);
  struct stat info {};
  ASSERT_EQ(stat(service.settings().keyFile.c_str(), &info), 0);
  // The mask drops the file type bits; what is left must be read and write for the owner and
  // nothing for others.
  EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(ServiceTest, ResultSyncMergesBothWays) {
  std::int64_t child = client.newParentWithChild("ed@example.org", "password1");
  // Written in course order, since the answer is compared with it element by element. The percents
  // cover a fraction, a whole number and a small value that must come back unchanged.
  json list = {entry("LVL01_U01A01", "2024-03-01 10:00:00", 2, 66.5),
               entry("LVL01_U01A02", "2024-03-01 10:05:00", 3, 100),
               entry("LVL01_U01A04", "2024-03-01 10:06:00", 1, 0.125)};
  json answer = client.resultSync(child, list);
  ASSERT_EQ(answer["status"], "success");
  EXPECT_EQ(answer["result"], list);
  // The number 0 only reads.
  EXPECT_EQ(client.resultSync(child, 0)["result"], list);

  // A second device of the same parent: one entry older, one newer, one new.
  ServiceClient other = newClient();
  ASSERT_EQ(other.signIn("ed@example.org", "password1")["status"], "success");
  // The newer timestamp decides, not the better result. For U01A01 the February entry loses to
  // March; for U01A02 the entry of 2 March wins with star 1 and 20 percent over star 3 and 100
  // percent; U02A03 is new and is added.
  json offered = {entry("LVL01_U01A01", "2024-02-01 09:00:00", 0),
                  entry("LVL01_U01A02", "2024-03-02 08:00:00", 1, 20),
                  entry("LVL01_U02A03", "2024-03-02 08:10:00", 2)};
  answer = other.resultSync(child, offered);
  // The merged list stands in course order, whichever device sent an entry.
  json merged = {list[0], offered[1], list[2], offered[2]};
  EXPECT_EQ(answer["result"], merged);
  // The first device gets the other's results back.
  EXPECT_EQ(client.resultSync(child, list)["result"], merged);
}

TEST_F(ServiceTest, ResultListsHoldTheCourseActivitiesAlone) {
  std::int64_t child = client.newParentWithChild("rl@example.org", "password1");
  // Lists of activities the course does not have are left out, however many come.
  for (int round = 0; round < 3; ++round) {
    // The names differ from round to round, so that entries kept by mistake would pile up and show
    // in the answer.
    json many = json::array();
    for (int i = 0; i < 2000; ++i)
      many.push_back(entry("U" + std::to_string(round) + "_Activity" + std::to_string(i),
                           "2024-03-01 10:00:00", 1));
    EXPECT_EQ(client.resultSync(child, many)["result"], json::array()) << round;
  }
  // Near misses, in turn: a fifth activity in a unit, unit 1 under level 2, a unit past the 40th,
  // a unit 0, digits moved between the parts at the same total length, and lower case.
  const char* notOfTheCourse[] = {"LVL01_U01A05", "LVL02_U01A01", "LVL11_U41A01",
                                  "LVL01_U00A01", "LVL1_U01A001", "lvl01_u01a01"};
  // Unit 9 belongs to level (9 + 3) / 4 = 3, so this one entry is of the course. The bad ones
  // around it are dropped without refusing the list.
  json mixed = json::array({entry("LVL03_U09A02", "2024-03-01 10:00:00", 2)});
  for (const char* guid : notOfTheCourse) mixed.push_back(entry(guid, "2024-03-01 10:00:00", 3));
  EXPECT_EQ(client.resultSync(child, mixed)["result"], json::array({mixed[0]}));

  // Every activity, each offered twice with the widest fields the checks let through: one entry
  // each, the newer one, and the answer far below the player's 1 MiB.
  json all = json::array();
  // 160 activities with two stamps each make 320 entries, the older stamp first, so the second
  // must replace the first within one request.
  for (int i = 0; i < 160; ++i)
    for (const char* stamp : {"2024-03-01 10:00:00", "2024-03-02 10:00:00"})
      all.push_back(entry(ServiceClient::activityId(i), stamp, 3, -123456.12345678));
  // Sent past call() because the size of the raw answer is wanted, not just its parsed form.
  auto res = client.http.Post("/webService/default/index", [&] {
    httplib::Params p;
    for (auto& [k, v] : client.envelope("ResultSync")) p.emplace(k, v);
    p.emplace("child_id", std::to_string(child));
    p.emplace("result", all.dump());
    return p;
  }());
  ASSERT_TRUE(res);
  json answer = json::parse(res->body);
  ASSERT_EQ(answer["result"].size(), 160u) << res->body.substr(0, 300);
  // Index 159 is the last activity of the course, and its newer stamp has won.
  EXPECT_EQ(answer["result"][159]["timestamp"], "2024-03-02 10:00:00");
  // 64 KiB over 160 entries leaves about 409 bytes for each.
  EXPECT_LT(res->body.size(), 64u * 1024);
}

TEST_F(ServiceTest, ResultSyncRefusesBadListsAndOtherParentsChildren) {
  std::int64_t child = client.newParentWithChild("fy@example.org", "password1");
  // One fault per list. The guid "A" is not of the course and would be left out of a well-formed
  // list, yet these lists expect 5: the form of an entry is checked even when its activity is
  // unknown.
  const std::pair<const char*, std::string> bad[] = {
      {"not JSON", "[{"},
      {"an object", "{}"},
      {"a star of 4", json::array({entry("A", "2024-03-01 10:00:00", 4)}).dump()},
      {"a timestamp in another form", json::array({entry("A", "2024-3-1 10:00", 1)}).dump()},
      {"an empty guid", json::array({entry("", "2024-03-01 10:00:00", 1)}).dump()},
      {"a text percent", json::array({entry("A", "2024-03-01 10:00:00", 1, "50")}).dump()},
  };
  for (const auto& [what, text] : bad)
    EXPECT_EQ(
        code(client.call("ResultSync", {{"child_id", std::to_string(child)}, {"result", text}})), 5)
        << what;
  // Nothing of the refused lists was stored.
  EXPECT_EQ(client.resultSync(child, 0)["result"], json::array());

  // The stranger is a parent in good standing with a child of its own, so the refusals below are
  // about whose child it is, not about the sign-in.
  ServiceClient stranger = newClient();
  stranger.newParentWithChild("gu@example.org", "password1");
  EXPECT_EQ(code(stranger.resultSync(child, 0)), 7);
  EXPECT_EQ(code(stranger.call("RetrieveGameAccessData", {{"child_id", std::to_string(child)}})),
            7);
}

// A level and a unit must agree: level = (unit + 3) / 4, so unit 5 goes with level 2 and unit 41
// with level 11. A new child starts at level 1, unit 1.
TEST_F(ServiceTest, ProgressStartsAtUnitOneAndNeverGoesBack) {
  std::int64_t child = client.newParentWithChild("hi@example.org", "password1");
  std::string id = std::to_string(child);
  auto access = [](int l, int u) { return json{{"access_level", l}, {"access_unit", u}}; };
  EXPECT_EQ(client.call("RetrieveGameAccessData", {{"child_id", id}})["result"], access(1, 1));
  EXPECT_EQ(client.call("UpdateGameAccessData",
                        {{"child_id", id}, {"data", access(2, 5).dump()}})["result"],
            access(2, 5));
  // Offering an earlier unit is no error: the answer is the progress kept, which the device can
  // take over.
  EXPECT_EQ(client.call("UpdateGameAccessData",
                        {{"child_id", id}, {"data", access(1, 3).dump()}})["result"],
            access(2, 5));
  EXPECT_EQ(client.call("RetrieveGameAccessData", {{"child_id", id}})["result"], access(2, 5));
  // In turn: a unit past the last one accepted, a unit that belongs to another level, a missing
  // level, and a number where an object is due.
  for (const json& bad : {access(11, 42), access(1, 5), json{{"access_unit", 2}}, json(3)})
    EXPECT_EQ(code(client.call("UpdateGameAccessData", {{"child_id", id}, {"data", bad.dump()}})),
              5)
        << bad.dump();
  // The upper edge: unit 41 is accepted though the 160 sample activities fill 40 units, while unit
  // 42 was refused above.
  EXPECT_EQ(client.call("UpdateGameAccessData",
                        {{"child_id", id}, {"data", access(11, 41).dump()}})["result"],
            access(11, 41));
}

TEST_F(ServiceTest, ClockDifferenceBeyondOneMinuteIsTaughtByTimeSync) {
  client.newParentWithChild("jo@example.org", "password1");
  // At the edge the request is accepted as it is.
  for (int edge : {-60, 60}) {
    client.deltaTime = edge;
    EXPECT_EQ(client.call("AccountSync")["status"], "success");
    EXPECT_EQ(client.timeSyncRounds, 0);
  }
  // One second past the edge. The answer gives what to add to the device's time: 61.
  client.deltaTime = -61;
  // post() shows the time_sync answer itself; call() would follow it and hide it.
  json once = client.post([&] {
    auto f = client.envelope("AccountSync");
    return f;
  }());
  EXPECT_EQ(once, json({{"status", "time_sync"}, {"result", {{"time_diff", 61}}}}));
  // An hour behind, call() learns time_diff 3600 in one round and the offset ends at -3600 + 3600
  // = 0.
  client.deltaTime = -3600;
  EXPECT_EQ(client.call("AccountSync")["status"], "success");
  EXPECT_EQ(client.timeSyncRounds, 1);
  EXPECT_EQ(client.deltaTime, 0);
}

TEST_F(ServiceTest, AUsedTokenIsRefused) {
  client.newParentWithChild("ka@example.org", "password1");
  // Kept in a variable so that the second post sends the very same time and token.
  auto fields = client.envelope("CreateChild");
  fields.push_back({"child_full_name", "Lou"});
  EXPECT_EQ(client.post(fields)["status"], "success");
  // The same request again, as an eavesdropper would send it: nothing is created.
  json replay = client.post(fields);
  EXPECT_EQ(replay["status"], "time_sync");
  // Kim from newParentWithChild() and one Lou; a replay that went through would make three.
  EXPECT_EQ(client.call("AccountSync")["result"]["child"].size(), 2u);
  // Two calls of the player within one second carry the same token: the second moves on by the
  // time_sync answer and goes through.
  service.setNow(service.now() + 10);
  // This clock reads the time without moving it, unlike service.clock(). Two calls therefore have
  // the same xNow and, with the same digest, the same token.
  ServiceClient sameSecond(service.port(), [this] { return service.now(); });
  sameSecond.parentId = client.parentId;
  sameSecond.digest = client.digest;
  EXPECT_EQ(sameSecond.call("AccountSync")["status"], "success");
  EXPECT_EQ(sameSecond.timeSyncRounds, 0);
  // The token is used by now, so the answer is a time_sync with a difference of 1; the new
  // envelope is dated one second later and has a token of its own.
  EXPECT_EQ(sameSecond.call("AccountSync")["status"], "success");
  EXPECT_EQ(sameSecond.timeSyncRounds, 1);
  EXPECT_EQ(sameSecond.deltaTime, 1);
}

TEST_F(ServiceTest, AUsedTokenIsRefusedAfterARestart) {
  client.newParentWithChild("rs@example.org", "password1");
  // Requests dated ahead of the service's clock, far (as a device clock that runs fast) and by
  // the second that two calls in one second step on by.
  std::vector<ServiceClient::Fields> sent;
  // Both offsets lie within the 60 seconds accepted, so the requests succeed although their times
  // are still to come for the service.
  for (int ahead : {50, 1}) {
    auto fields = client.envelope("CreateChild");
    // The envelope holds xNow at index 0 and xToken at index 1. A changed time needs a new token,
    // the hash of the digest followed by the new time text.
    fields[0].second = std::to_string(service.now() + ahead);
    fields[1].second = Crypto::sha256Hex(*client.digest + fields[0].second);
    fields.push_back({"child_full_name", "Ahead" + std::to_string(ahead)});
    ASSERT_EQ(client.post(fields)["status"], "success");
    sent.push_back(fields);
  }
  service.restart();
  // The restart brings a new port, so the old client cannot be used further; its parent and digest
  // are carried over instead of signing in again.
  ServiceClient again(service.port(), service.clock());
  again.parentId = client.parentId;
  again.digest = client.digest;
  // post() and not call(): following the time_sync would sign the same command anew and create the
  // child after all.
  for (const auto& fields : sent) EXPECT_EQ(again.post(fields)["status"], "time_sync");
  // Kim and the two Ahead children. The clock now reaches the second that Ahead1 was dated with,
  // so this envelope repeats its token; call() gets past that by following time_sync.
  EXPECT_EQ(again.call("AccountSync")["result"]["child"].size(), 3u);
}

TEST_F(ServiceTest, FailAnswersCarryTheirCodes) {
  std::int64_t child = client.newParentWithChild("lu@example.org", "password1");
  ServiceClient impostor = newClient();
  impostor.parentId = client.parentId;
  impostor.digest = ServiceClient::digestOf("guess");
  // The parent exists but the token is made from another digest: 17. A parent that does not exist
  // gives 20 below, even with a digest that is in use.
  EXPECT_EQ(code(impostor.call("AccountSync")), 17);
  // ResultSync reads the results with the parent, and gives them only to the parent's token.
  EXPECT_EQ(code(impostor.resultSync(child, 0)), 17);
  ServiceClient gone = newClient();
  gone.digest = client.digest;
  gone.parentId = 999999;
  EXPECT_EQ(code(gone.call("AccountSync")), 20);
  EXPECT_EQ(code(gone.resultSync(child, 0)), 20);
  // No sign-in at all: parent 0, and a token made from the word "null".
  ServiceClient nobody = newClient();
  EXPECT_EQ(code(nobody.call("AccountSync")), 20);
  // The parent is judged before the command's fields: the bad child_id gives 20 here, and 5 below
  // for a parent who is known.
  EXPECT_EQ(code(nobody.call("ResultSync", {{"child_id", "x1"}, {"result", "0"}})), 20);
  EXPECT_EQ(code(client.call("Launch")), 2);
  EXPECT_EQ(code(client.call("DeleteChild", {{"child_id", "x1"}})), 5);
  EXPECT_EQ(code(client.call("ResultSync", {{"child_id", "x1"}, {"result", "0"}})), 5);
  EXPECT_EQ(code(client.call("ResultSync", {{"result", "0"}})), 5);

  // One envelope serves the four requests below. Each must fail with 1 for its form, before the
  // token or the command counts.
  auto envelope = client.envelope("AccountSync");
  auto without = [&](const char* vName) {
    auto f = envelope;
    std::erase_if(f, [&](auto& p) { return p.first == vName; });
    return f;
  };
  EXPECT_EQ(code(client.post(without("xToken"))), 1);
  EXPECT_EQ(code(client.post(without("Command"))), 1);
  // A field given twice is refused outright, so there is no question which of the two values
  // holds.
  auto twice = envelope;
  twice.push_back({"parent_id", "1"});
  EXPECT_EQ(code(client.post(twice)), 1);
  // Index 0 is xNow. A time is digits alone; a minus sign before it makes the form bad.
  auto signedNow = envelope;
  signedNow[0].second = "-" + signedNow[0].second;
  EXPECT_EQ(code(client.post(signedNow)), 1);
}

TEST_F(ServiceTest, NumbersBeyondTheirRangeAreRefused) {
  std::int64_t child = client.newParentWithChild("ov@example.org", "password1");
  const std::string huge = "9999999999999999999";  // 19 digits: past every 64-bit signed number
  struct Case {
    const char* what;
    const char* field;
    std::string value;
    const char* command;
    int code;
  };
  // 4294967296 is 2^32, one more than an unsigned 32-bit number holds, and 2147483648 is 2^31, one
  // more than a signed one holds. A bad envelope field gives 1, a bad field of the command 5.
  const Case cases[] = {
      {"a 19-digit time", "xNow", huge, "AccountSync", 1},
      {"a time past 32 bits", "xNow", "4294967296", "AccountSync", 1},
      {"a 20-digit time", "xNow", huge + "9", "AccountSync", 1},
      {"a 19-digit parent", "parent_id", huge, "AccountSync", 1},
      {"a parent past 32 bits", "parent_id", "2147483648", "AccountSync", 1},
      {"a 19-digit child to delete", "child_id", huge, "DeleteChild", 5},
      {"a 19-digit child to sync", "child_id", huge, "ResultSync", 5},
      {"a 19-digit child's progress", "child_id", huge, "RetrieveGameAccessData", 5},
  };
  for (const auto& c : cases) {
    // Each request carries a child and a result, needed or not, so that a case can replace its
    // field by name.
    auto fields = client.envelope(c.command);
    fields.push_back({"child_id", std::to_string(child)});
    fields.push_back({"result", "0"});
    // A replaced xNow no longer fits its token. The code expected is still 1 and not 17, so the
    // range is checked before the token.
    for (auto& [k, v] : fields)
      if (k == c.field) v = c.value;
    EXPECT_EQ(code(client.post(fields)), c.code) << c.what;
  }
  ServiceClient other = newClient();
  other.digest = ServiceClient::digestOf("password1");
  EXPECT_EQ(code(other.call("SignUp",
                            {{"email", "pw@example.org"},
                             {"password", Crypto::aes128EcbEncryptHex("OvanKey14", *other.digest)},
                             {"first_name", "Pat"},
                             {"last_name", "Wu"},
                             {"country_id", huge}})),
            5);
  // The refused numbers left the account and its sign-in as they were.
  EXPECT_EQ(client.call("AccountSync")["status"], "success");
}

TEST_F(ServiceTest, ForgottenPasswordLeadsToPasswordUpdate) {
  client.newParentWithChild("mo@example.org", "password1");
  // Counted first because the sign-up has already sent a mail.
  std::size_t welcome = service.mails().size();
  json known = newClient().call("ForgetPassword", {{"email", "mo@example.org"}});
  json unknown = newClient().call("ForgetPassword", {{"email", "no@example.org"}});
  // Equal answers for both addresses; the one added mail below is the only difference, and only
  // the owner sees it.
  EXPECT_EQ(known, unknown);
  auto mails = service.mails();
  ASSERT_EQ(mails.size(), welcome + 1);
  std::smatch m;
  std::string temporary;
  // The temporary password is known from the mail alone, so the test takes it from there.
  for (const auto& mail : mails)
    if (std::regex_search(mail, m, std::regex("password is: ([a-z0-9]+)"))) temporary = m[1];
  ASSERT_FALSE(temporary.empty());

  ServiceClient device = newClient();
  json in = device.signIn("mo@example.org", temporary);
  ASSERT_EQ(in["status"], "password_update") << in.dump();
  EXPECT_EQ(in["result"]["parent_id"], client.parentId);
  // The temporary password opens nothing but the change of password.
  EXPECT_EQ(code(device.call("AccountSync")), 17);
  // The device signs this request with the temporary digest and takes the cipher key from it.
  // After success it holds the new digest, which is why the next AccountSync passes.
  EXPECT_EQ(device.changePassword("mo@example.org", "password2")["result"]["parent_id"],
            client.parentId);
  EXPECT_EQ(device.call("AccountSync")["status"], "success");
  EXPECT_EQ(newClient().signIn("mo@example.org", "password2")["status"], "success");
  // The change retires both the temporary password and the one from before it.
  EXPECT_EQ(code(newClient().signIn("mo@example.org", temporary)), 3);
  EXPECT_EQ(code(newClient().signIn("mo@example.org", "password1")), 3);
  // The other device still holds the old digest: its token no longer matches the account.
  EXPECT_EQ(code(client.call("AccountSync")), 17);
}

TEST_F(ServiceTest, FailedSignInsAreThrottledPerAccount) {
  client.signUp("ni@example.org", "password1");
  client.signUp("ol@example.org", "password1");
  // Ten failures are let through with the ordinary code 3. From then on even the right password
  // gets 4, so the answer no longer tells a right guess from a wrong one.
  for (int i = 0; i < 10; ++i)
    EXPECT_EQ(code(newClient().signIn("ni@example.org", "wrong-" + std::to_string(i))), 3);
  EXPECT_EQ(code(newClient().signIn("ni@example.org", "password1")), 4);
  // Same caller address, other account: the ten failures were counted for the first account.
  EXPECT_EQ(newClient().signIn("ol@example.org", "password1")["status"], "success");
}

TEST_F(ServiceTest, ForgetPasswordAnswersBeforeItWrites) {
  client.newParentWithChild("re@example.org", "password1");
  std::size_t before = service.mails().size();
  // Another program holds the database's write lock: an answer that waited for the temporary
  // password's durable write would wait for it, and tell a known address by its time.
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open((service.settings().dataDir / "ovan-service.db").c_str(), &db), SQLITE_OK);
  // IMMEDIATE takes the write lock at once; a plain BEGIN would take none until the first write.
  ASSERT_EQ(sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  ServiceClient asking = newClient();
  // An answer held up by the lock runs into this limit, and post() then throws, which fails the
  // test.
  asking.http.set_read_timeout(5);
  json known = asking.call("ForgetPassword", {{"email", "re@example.org"}});
  json unknown = asking.call("ForgetPassword", {{"email", "nore@example.org"}});
  // The lock must go before mails() is called, since the mail waits for the write and mails()
  // waits for the mail.
  sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_close(db);
  EXPECT_EQ(known, json({{"status", "success"}, {"result", json::object()}}));
  EXPECT_EQ(known, unknown);
  // The mail goes out once the write is done.
  auto mails = service.mails();
  // One mail for two requests: the unknown address gets none.
  ASSERT_EQ(mails.size(), before + 1);
  EXPECT_EQ(std::count_if(mails.begin(), mails.end(),
                          [](auto& m) { return m.find("password is: ") != std::string::npos; }),
            1);
}

TEST_F(ServiceTest, NobodyElsewhereCanLockAFamilyOut) {
  client.newParentWithChild("pa@example.org", "password1");
  // A client with a source sends through a socket bound to that address, so the service sees
  // several callers although all run on one machine.
  auto from = [&](const char* vSource) {
    ServiceClient c = newClient();
    c.source = vSource;
    return c;
  };
  // Wrong passwords from one address block that address's tries for the account, and nothing else.
  for (int i = 0; i < 10; ++i)
    EXPECT_EQ(code(from("127.0.0.2").signIn("pa@example.org", "wrong" + std::to_string(i))), 3);
  // The eleventh try from this address is blocked despite the right password, while the family's
  // own address gets in on the next line.
  EXPECT_EQ(code(from("127.0.0.2").signIn("pa@example.org", "password1")), 4);
  EXPECT_EQ(newClient().signIn("pa@example.org", "password1")["status"], "success");
  // Bad tokens naming the parent's number, which a stranger can count, block only the stranger.
  ServiceClient stranger = from("127.0.0.3");
  // Only the parent's number is right here; the digest is a guess, so each token fails with 17
  // until the limit of ten is reached.
  stranger.parentId = client.parentId;
  stranger.digest = ServiceClient::digestOf("guess");
  for (int i = 0; i < 10; ++i) EXPECT_EQ(code(stranger.call("AccountSync")), 17);
  EXPECT_EQ(code(stranger.call("AccountSync")), 4);
  EXPECT_EQ(client.call("AccountSync")["status"], "success");
  EXPECT_EQ(newClient().signIn("pa@example.org", "password1")["status"], "success");
}

TEST_F(ServiceTest, FailuresFromOneAddressAreThrottledWhateverTheAccount) {
  client.signUp("qu@example.org", "password1");
  // Each try names another account, so no account comes near its own limit of ten. What fills up
  // is the count of the address, which ends at 50.
  for (int i = 0; i < 50; ++i) {
    ServiceClient guesser = newClient();
    guesser.source = "127.0.0.4";
    EXPECT_EQ(code(guesser.signIn("guess" + std::to_string(i) + "@example.org", "password1")), 3);
  }
  ServiceClient guesser = newClient();
  guesser.source = "127.0.0.4";
  // The first try for this account and the right password, yet 4: the address is blocked as a
  // whole. From another address the same sign-in works.
  EXPECT_EQ(code(guesser.signIn("qu@example.org", "password1")), 4);
  EXPECT_EQ(newClient().signIn("qu@example.org", "password1")["status"], "success");
}

TEST_F(ServiceTest, ATextThatIsNoAddressIsNoThrottleKey) {
  // Counted against the caller's address alone (50 tries), not kept as a key of its own.
  const std::string notAnAddress(100000, 'x');
  // Twelve tries are more than the ten an account allows. If the text were counted like an
  // account, the eleventh would answer 4.
  for (int i = 0; i < 12; ++i) {
    ServiceClient c = newClient();
    c.source = "127.0.0.5";
    EXPECT_EQ(code(c.signIn(notAnAddress, "password1")), 3) << i;
  }
}

// Answered without a sign-in: the client has neither a digest nor a parent here.
TEST_F(ServiceTest, VersionIsASetting) {
  EXPECT_EQ(client.call("RetrieveAppVersion"),
            json({{"status", "success"}, {"result", {{"version", "1.4.0"}}}}));
}

TEST_F(ServiceTest, BodiesThatAreNotFormsOrTooLargeAreRefused) {
  auto envelope = client.envelope("RetrieveAppVersion");
  // Joined without encoding, as the values are digits, hexadecimal and letters. The "&" at the end
  // lets further fields be appended directly.
  std::string body;
  for (auto& [k, v] : envelope) body += k + "=" + v + "&";
  // Twice the cap, with its length declared and in chunks of unknown total: the answer is 413
  // either way, and the connection stays usable for the next request.
  const std::string pad = "pad=" + std::string(2 << 20, 'a');
  // A client of its own with keep-alive, so that the request after a refused body goes over the
  // same connection.
  httplib::Client http("127.0.0.1", service.port());
  http.set_keep_alive(true);
  http.set_read_timeout(30);
  // httplib calls this again and again with the offset reached. The text is 2 MiB and 4 bytes
  // long, so 32 pieces of 64 KiB are followed by one of 4 bytes, where done() ends the body.
  auto chunked = [&](std::size_t vOffset, httplib::DataSink& vSink) {
    std::size_t n = std::min<std::size_t>(64 * 1024, pad.size() - vOffset);
    vSink.write(pad.data() + vOffset, n);
    if (vOffset + n == pad.size()) vSink.done();
    return true;
  };
  for (bool declared : {true, false}) {
    auto res = declared ? http.Post("/webService/default/index", body + pad,
                                    "application/x-www-form-urlencoded")
                        : http.Post("/webService/default/index", chunked,
                                    "application/x-www-form-urlencoded");
    ASSERT_TRUE(res) << (declared ? "with a length" : "in chunks");
    EXPECT_EQ(res->status, 413);
    EXPECT_EQ(json::parse(res->body)["result"]["error_code"], 1);
    // The same envelope is sent in both rounds and succeeds both times: this command does not
    // refuse a used token.
    auto next = http.Post("/webService/default/index", body, "application/x-www-form-urlencoded");
    ASSERT_TRUE(next);
    EXPECT_EQ(json::parse(next->body)["status"], "success") << next->body;
  }

  // Good fields under the wrong content type, then percent escapes with letters that are no
  // hexadecimal digits, with one digit, and with none.
  const std::pair<std::string, std::string> bad[] = {
      {body, "application/json"},
      {body + "x=%zz", "application/x-www-form-urlencoded"},
      {body + "x=%4", "application/x-www-form-urlencoded"},
      {body + "x=%", "application/x-www-form-urlencoded"},
  };
  for (const auto& [text, type] : bad) {
    auto r = client.http.Post("/webService/default/index", text, type);
    ASSERT_TRUE(r);
    EXPECT_EQ(json::parse(r->body)["result"]["error_code"], 1) << text << " as " << type;
  }
  // A body of many tiny fields would take many times its size in memory.
  std::string many = body;
  // The thousand fields add just 5890 bytes, far below the cap, so it is their number that is
  // refused.
  for (int i = 0; i < 1000; ++i) many += "f" + std::to_string(i) + "=&";
  auto crowded =
      client.http.Post("/webService/default/index", many, "application/x-www-form-urlencoded");
  ASSERT_TRUE(crowded);
  EXPECT_EQ(json::parse(crowded->body)["result"]["error_code"], 1) << crowded->body;
  // The same limit for multipart forms: the four envelope parts pass alone, further below, but not
  // with a hundred empty ones.
  httplib::MultipartFormDataItems parts;
  for (auto& [k, v] : client.envelope("RetrieveAppVersion")) parts.push_back({k, v, "", ""});
  for (int i = 0; i < 100; ++i) parts.push_back({"f" + std::to_string(i), "", "", ""});
  auto crowdedParts = client.http.Post("/webService/default/index", parts);
  ASSERT_TRUE(crowdedParts);
  EXPECT_EQ(json::parse(crowdedParts->body)["result"]["error_code"], 1) << crowdedParts->body;
  // A multipart form is read like an encoded one.
  httplib::MultipartFormDataItems items;
  for (auto& [k, v] : client.envelope("RetrieveAppVersion")) items.push_back({k, v, "", ""});
  auto multipart = client.http.Post("/webService/default/index", items);
  ASSERT_TRUE(multipart);
  EXPECT_EQ(json::parse(multipart->body)["status"], "success");
}

TEST_F(ServiceTest, MediaFilesWithByteRanges) {
  std::filesystem::create_directories(service.media() / "level1");
  // The stream is a temporary, closed at the end of the statement, so the bytes are on file before
  // the first request. Each digit equals its offset, which makes the ranges easy to check.
  std::ofstream(service.media() / "level1" / "Song.flv") << "0123456789";
  struct Case {
    const char* range;
    int status;
    std::string body;
  };
  // Both ends of a range count: 2-5 gives four bytes. "-3" means the last three, an end past the
  // file is cut to its last byte, and a start at the size, 10, has nothing to give: 416.
  const Case cases[] = {
      {"", 200, "0123456789"},  {"bytes=2-5", 206, "2345"}, {"bytes=7-", 206, "789"},
      {"bytes=-3", 206, "789"}, {"bytes=8-100", 206, "89"}, {"bytes=10-20", 416, ""},
  };
  for (const auto& c : cases) {
    httplib::Headers headers;
    // The empty case sends no Range header at all and expects the whole file with 200.
    if (*c.range) headers.emplace("Range", c.range);
    auto res = client.http.Get("/ovanmedia/level1/Song.flv", headers);
    ASSERT_TRUE(res) << c.range;
    EXPECT_EQ(res->status, c.status) << c.range;
    if (c.status != 416) {
      EXPECT_EQ(res->body, c.body) << c.range;
    }
  }
  auto res = client.http.Get("/ovanmedia/level1/Song.flv", {{"Range", "bytes=2-5"}});
  // First and last offset, then the full size, from which a player knows how much is left.
  EXPECT_EQ(res->get_header_value("Content-Range"), "bytes 2-5/10");
  EXPECT_EQ(res->get_header_value("Content-Type"), "video/x-flv");
}

TEST_F(ServiceTest, MediaRangesHoldOnlyForTheSameFile) {
  std::ofstream(service.media() / "Clip.flv") << "0123456789";
  auto first = client.http.Get("/ovanmedia/Clip.flv");
  ASSERT_TRUE(first);
  const std::string etag = first->get_header_value("ETag");
  const std::string date = first->get_header_value("Last-Modified");
  // A quote at the front means a strong tag; a weak one would start with W/ and could not be used
  // to resume.
  ASSERT_EQ(etag.front(), '"');
  ASSERT_EQ(date.substr(date.size() - 4), " GMT");
  struct Case {
    std::string ifRange;
    int status;
    std::string body;
  };
  // A matching tag or date gives the rest of the file. In the other cases the range is ignored and
  // the whole file comes with 200, so that a client does not join parts of different files. The
  // weak form fails even with the same value.
  const Case cases[] = {
      {etag, 206, "789"},
      {date, 206, "789"},
      {"\"another\"", 200, "0123456789"},
      {"W/" + etag, 200, "0123456789"},
      {"Thu, 01 Jan 1970 00:00:00 GMT", 200, "0123456789"},
  };
  for (const auto& c : cases) {
    auto res =
        client.http.Get("/ovanmedia/Clip.flv", {{"Range", "bytes=7-"}, {"If-Range", c.ifRange}});
    ASSERT_TRUE(res) << c.ifRange;
    EXPECT_EQ(res->status, c.status) << c.ifRange;
    EXPECT_EQ(res->body, c.body) << c.ifRange;
  }
  // The same name with other bytes is another file: its ETag changes and the old one no longer
  // resumes it.
  std::ofstream(service.media() / "Clip.flv", std::ios::trunc) << "abcdefghijk";
  // The new content has eleven bytes instead of ten, so the file differs in size even if both
  // writes fall within one second.
  auto changed =
      client.http.Get("/ovanmedia/Clip.flv", {{"Range", "bytes=7-"}, {"If-Range", etag}});
  ASSERT_TRUE(changed);
  EXPECT_EQ(changed->status, 200);
  EXPECT_EQ(changed->body, "abcdefghijk");
  EXPECT_NE(changed->get_header_value("ETag"), etag);
}

TEST_F(ServiceTest, MediaPathsCannotLeaveTheFolder) {
  // Placed beside the media folder, one step up, where the paths with ".." would lead.
  std::ofstream(service.folder() / "secret.txt") << "secret";
  std::ofstream(service.media() / ".hidden") << "hidden";
  // The link's target exists and can be read, so a 404 comes from refusing the link, not from a
  // missing file.
  std::filesystem::create_symlink(service.folder() / "secret.txt", service.media() / "link.flv");
  // Steps up, plain and with encoded dots or slash, a hidden file, a link out of the folder, the
  // folder itself, and a double slash: joined to a folder as a path, "/etc/passwd" would replace
  // that folder.
  for (const char* path : {"/ovanmedia/../secret.txt", "/ovanmedia/%2e%2e/secret.txt",
                           "/ovanmedia/.hidden", "/ovanmedia/link.flv", "/ovanmedia/",
                           "/ovanmedia//etc/passwd", "/ovanmedia/..%2fsecret.txt"}) {
    auto res = client.http.Get(path);
    ASSERT_TRUE(res) << path;
    EXPECT_EQ(res->status, 404) << path;
    // The body is checked besides the status: it may hold neither the file's text nor a requested
    // path that names it.
    EXPECT_EQ(res->body.find("secret"), std::string::npos) << path;
  }
}

}  // namespace
