// The parents' pages over loopback on both backends: sign-in, its form tokens and throttle shared
// with the SignIn command, cookies and headers, escaping, another parent's child, idle sessions.
#include "PostgresSchema.h"
#include "RunningService.h"
#include "ServiceClient.h"

#include <gtest/gtest.h>

#include <memory>
#include <regex>

using json = nlohmann::json;

namespace {

// A browser's part in a visit: it keeps the cookies the pages set and sends them back.
class Visitor {
 public:
  explicit Visitor(int vPort) : mHttp("127.0.0.1", vPort) {}

  // Redirects are not followed, as is httplib's default, so tests see the 303 itself and the
  // cookies that come with it.
  httplib::Result get(const std::string& vPath) {
    auto r = mHttp.Get(vPath, headers());
    keep(r);
    return r;
  }
  httplib::Result post(const std::string& vPath, const httplib::Params& vFields) {
    auto r = mHttp.Post(vPath, headers(), vFields);
    keep(r);
    return r;
  }
  // The form token of the page last read.
  std::string csrf() const {
    // A page without a form gives an empty text, which a post then sends as its token.
    std::smatch m;
    return std::regex_search(mLastBody, m, std::regex("name=\"csrf\" value=\"([0-9a-f]{64})\""))
               ? m[1].str()
               : "";
  }
  // The sign-in page is read first because it hands out both halves that the post needs: the form
  // cookie and the token in the page.
  httplib::Result signIn(const std::string& vEmail, const std::string& vPassword) {
    get("/parents/");
    return post("/parents/signin", {{"csrf", csrf()}, {"email", vEmail}, {"password", vPassword}});
  }

  // Public so that a test can drop a cookie or put back one that the service has taken away.
  std::map<std::string, std::string> cookies;
  // Every Set-Cookie line of the answer last read.
  std::vector<std::string> setCookies;

 private:
  // Two cookies become "a=1; b=2" in the order of their names; with none, no Cookie header is sent
  // at all.
  httplib::Headers headers() const {
    std::string line;
    for (const auto& [name, value] : cookies)
      line += (line.empty() ? "" : "; ") + name + "=" + value;
    return line.empty() ? httplib::Headers{} : httplib::Headers{{"Cookie", line}};
  }
  void keep(const httplib::Result& vResult) {
    // Cleared before the check, so that a failed request does not leave the cookie lines of an
    // earlier answer; the cookies and the last page do stay.
    setCookies.clear();
    if (!vResult) return;
    mLastBody = vResult->body;
    for (std::size_t i = 0; i < vResult->get_header_value_count("Set-Cookie"); ++i) {
      std::string c = vResult->get_header_value("Set-Cookie", i);
      setCookies.push_back(c);
      // In "ovan_form=ab; Path=/parents/" eq is 9 and end is 12, so the name is the first 9
      // characters and the value the 2 characters from position 10.
      auto eq = c.find('=');
      auto end = c.find(';');
      std::string name = c.substr(0, eq);
      // Max-Age=0 tells a browser to forget the cookie. Other attributes, such as Path, are not
      // acted on here: each cookie goes with each request.
      if (c.find("Max-Age=0") != std::string::npos)
        cookies.erase(name);
      else
        cookies[name] = c.substr(eq + 1, end - eq - 1);
    }
  }

  httplib::Client mHttp;
  std::string mLastBody;
};

// Each test runs once per backend, named by the parameter, with a service of its own.
class ParentPagesTest : public testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    std::string database;
    if (GetParam() == "postgres") {
      std::string server = PostgresSchema::server();
      // The skip returns from SetUp before a service exists; the test body is then not run, and
      // TearDown only resets empty pointers.
      if (server.empty()) GTEST_SKIP() << "OVAN_TEST_POSTGRES is not set";
      mSchema = std::make_unique<PostgresSchema>(server);
      database = mSchema->connection();
    }
    mService = std::make_unique<RunningService>(database);
  }
  void TearDown() override {
    // The service goes first, because it works in the schema that is removed after it.
    mService.reset();
    mSchema.reset();
  }

  RunningService& service() { return *mService; }
  // The client shares the service's clock, so its request times stay right when a test moves the
  // time.
  ServiceClient newClient() { return ServiceClient(service().port(), service().clock()); }
  Visitor visitor() { return Visitor(service().port()); }
  // A parent with one child named vChild, through the player's commands.
  std::int64_t family(ServiceClient& vClient, const std::string& vEmail,
                      const std::string& vChild = "Kim") {
    // The helper creates the child as Kim, and its id is asked for with AccountSync. For another
    // name that child is deleted and a new one created, so the id returned is the new child's.
    vClient.newParentWithChild(vEmail, "password1");
    auto sync = vClient.call("AccountSync");
    auto id = sync["result"]["child"][0]["id"].get<std::int64_t>();
    if (vChild != "Kim") {
      vClient.call("DeleteChild", {{"child_id", std::to_string(id)}});
      id = vClient.call("CreateChild", {{"child_full_name", vChild}})["result"]["id"];
    }
    return id;
  }
  // A request that got no answer counts as not having the text.
  static bool has(const httplib::Result& vResult, const std::string& vText) {
    return vResult && vResult->body.find(vText) != std::string::npos;
  }

 private:
  // Declared before the service so that it is destroyed after it.
  std::unique_ptr<PostgresSchema> mSchema;
  std::unique_ptr<RunningService> mService;
};

TEST_P(ParentPagesTest, SignInAcceptsOnlyTheRightPasswordWithTheFormsToken) {
  ServiceClient client = newClient();
  family(client, "pa@example.org");
  struct Case {
    const char* what;
    std::function<httplib::Result(Visitor&)> post;
    int status;
    const char* text;
  };
  // A wrong password and an unknown address must get the same status and text, so that the page
  // does not tell which addresses have an account.
  const Case cases[] = {
      {"a wrong password", [](Visitor& v) { return v.signIn("pa@example.org", "password2"); }, 200,
       "The e-mail address or the password is not correct."},
      {"an unknown address", [](Visitor& v) { return v.signIn("nobody@example.org", "password1"); },
       200, "The e-mail address or the password is not correct."},
      {"no form token",
       [](Visitor& v) {
         v.get("/parents/");
         return v.post("/parents/signin", {{"email", "pa@example.org"}, {"password", "password1"}});
       },
       403, "This form has expired."},
      {"the token of another browser's form",
       [this](Visitor& v) {
         // The token is genuine, but it belongs to the form cookie of the other browser.
         Visitor other = visitor();
         other.get("/parents/");
         v.get("/parents/");
         return v.post(
             "/parents/signin",
             {{"csrf", other.csrf()}, {"email", "pa@example.org"}, {"password", "password1"}});
       },
       403, "This form has expired."},
      {"a token without its form cookie",
       [](Visitor& v) {
         v.get("/parents/");
         // Clearing the cookies leaves the page's token as it was, so the cookie is the only thing
         // wrong with this request.
         std::string token = v.csrf();
         v.cookies.clear();
         return v.post("/parents/signin",
                       {{"csrf", token}, {"email", "pa@example.org"}, {"password", "password1"}});
       },
       403, "This form has expired."},
  };
  for (const auto& c : cases) {
    // A new visitor for each case, so that no cookie or token carries over from the one before.
    Visitor v = visitor();
    auto r = c.post(v);
    ASSERT_TRUE(r) << c.what;
    EXPECT_EQ(r->status, c.status) << c.what;
    EXPECT_TRUE(has(r, c.text)) << c.what;
    // A failed sign-in may answer 200, so the missing session cookie is the real proof that nobody
    // was let in.
    EXPECT_EQ(v.cookies.count("ovan_session"), 0u) << c.what;
  }

  Visitor v = visitor();
  auto r = v.signIn("PA@example.org", "password1");
  ASSERT_TRUE(r);
  // A 303 makes the browser fetch the next page with GET, so reloading it does not send the
  // password again.
  EXPECT_EQ(r->status, 303);
  EXPECT_EQ(r->get_header_value("Location"), "/parents/");
  ASSERT_EQ(v.cookies.count("ovan_session"), 1u);
  // The form cookie has done its work and is taken back once the session begins.
  EXPECT_EQ(v.cookies.count("ovan_form"), 0u);
  EXPECT_TRUE(std::regex_match(v.cookies["ovan_session"], std::regex("[0-9a-f]{64}")));
  auto overview = v.get("/parents/");
  EXPECT_EQ(overview->status, 200);
  EXPECT_TRUE(has(overview, "Your children"));
  EXPECT_TRUE(has(overview, ">Kim</a>"));
}

TEST_P(ParentPagesTest, CookiesAndHeadersKeepThePagesToThemselves) {
  ServiceClient client = newClient();
  family(client, "pb@example.org");
  Visitor v = visitor();
  auto form = v.get("/parents/");
  ASSERT_EQ(v.setCookies.size(), 1u);
  // The value is random, so only the part from the first semicolon on is compared.
  EXPECT_EQ(v.setCookies[0].substr(v.setCookies[0].find(';')),
            "; Path=/parents/; HttpOnly; SameSite=Strict");
  v.post("/parents/signin",
         {{"csrf", v.csrf()}, {"email", "pb@example.org"}, {"password", "password1"}});
  // The answer sets more than one cookie, since it also removes the form cookie; the session's
  // line has to be picked out.
  std::string session;
  for (const auto& c : v.setCookies)
    if (c.rfind("ovan_session=", 0) == 0) session = c;
  EXPECT_TRUE(std::regex_match(
      session, std::regex("ovan_session=[0-9a-f]{64}; Path=/parents/; HttpOnly; SameSite=Strict")))
      << session;
  // No two sessions share a secret.
  Visitor again = visitor();
  again.signIn("pb@example.org", "password1");
  EXPECT_NE(again.cookies["ovan_session"], v.cookies["ovan_session"]);

  auto overview = v.get("/parents/");
  // Pointers, because a httplib::Result cannot be copied into the list. Of the two stars below,
  // one follows the pointer and the other reaches the response.
  for (const httplib::Result* r : {&form, &overview}) {
    ASSERT_TRUE(*r);
    const auto& a = **r;
    EXPECT_EQ(a.get_header_value("Content-Security-Policy"),
              "default-src 'none'; style-src 'self'; img-src 'self'; form-action 'self'; "
              "frame-ancestors 'none'; base-uri 'none'");
    EXPECT_EQ(a.get_header_value("X-Content-Type-Options"), "nosniff");
    EXPECT_EQ(a.get_header_value("Referrer-Policy"), "no-referrer");
    EXPECT_EQ(a.get_header_value("Cache-Control"), "no-store");
    EXPECT_EQ(a.get_header_value("Content-Type"), "text/html; charset=utf-8");
    // The policy above allows no script, so a page that relied on one would not work.
    EXPECT_EQ(a.body.find("<script"), std::string::npos);
  }
  auto style = v.get("/parents/style.css");
  EXPECT_EQ(style->status, 200);
  EXPECT_EQ(style->get_header_value("Content-Type"), "text/css; charset=utf-8");
  EXPECT_EQ(style->get_header_value("X-Content-Type-Options"), "nosniff");
}

TEST_P(ParentPagesTest, CookiesAreSecureWhenThePagesAreReachedOverHttps) {
  // A second service runs beside the fixture's, since the setting has to be made before the start.
  // It does not use the backend under test.
  RunningService https("", 1024 * 1024, [](ServiceSettings& s) { s.parentsHttps = true; });
  Visitor v(https.port());
  v.get("/parents/");
  ASSERT_EQ(v.setCookies.size(), 1u);
  EXPECT_NE(v.setCookies[0].find("; Secure"), std::string::npos);
}

TEST_P(ParentPagesTest, AChildsNameIsShownAsText) {
  ServiceClient client = newClient();
  // The name holds all five characters that matter in HTML: both angle brackets, the double quote,
  // the ampersand and the apostrophe.
  std::int64_t child = family(client, "pc@example.org", "<script>alert(\"x\")</script> & 'Bo'");
  Visitor v = visitor();
  v.signIn("pc@example.org", "password1");
  for (const std::string& path :
       {std::string("/parents/"), "/parents/child/" + std::to_string(child)}) {
    auto r = v.get(path);
    ASSERT_EQ(r->status, 200) << path;
    // Each character is escaped exactly once; escaping twice would turn "&lt;" into "&amp;lt;" and
    // fail here.
    EXPECT_TRUE(has(r, "&lt;script&gt;alert(&quot;x&quot;)&lt;/script&gt; &amp; &#39;Bo&#39;"))
        << path;
    EXPECT_EQ(r->body.find("<script"), std::string::npos) << path;
  }
}

TEST_P(ParentPagesTest, AnotherParentsChildIsNotFound) {
  ServiceClient mine = newClient();
  ServiceClient theirs = newClient();
  std::int64_t own = family(mine, "pd@example.org", "Ada");
  std::int64_t other = family(theirs, "pe@example.org", "Zed");
  Visitor v = visitor();
  v.signIn("pd@example.org", "password1");
  EXPECT_EQ(v.get("/parents/child/" + std::to_string(own))->status, 200);
  for (const std::string& id :
       {std::to_string(other), std::to_string(own) + "0", std::string("0"), std::string("-1"),
        std::string("x"), std::to_string(own) + "/", std::string("99999999999999999999")}) {
    // For an own child 12 the ids include "120" and "12/"; the last one, with 20 digits, does not
    // fit in 64 bits. All get the same 404, so a parent cannot tell another family's child from
    // one that does not exist.
    auto r = v.get("/parents/child/" + id);
    EXPECT_EQ(r->status, 404) << id;
    EXPECT_FALSE(has(r, "Zed")) << id;
  }
  // Without a session no child's page is shown.
  Visitor stranger = visitor();
  // The child exists, yet a visitor without a session gets a redirect and no 404.
  auto r = stranger.get("/parents/child/" + std::to_string(own));
  EXPECT_EQ(r->status, 303);
  EXPECT_FALSE(has(r, "Ada"));
}

TEST_P(ParentPagesTest, PagesAndTheSignInCommandShareOneThrottle) {
  ServiceClient client = newClient();
  family(client, "pf@example.org");
  ServiceClient second = newClient();
  family(second, "pg@example.org");
  // Failures on the pages hold back the command...
  for (int i = 0; i < 10; ++i) EXPECT_EQ(visitor().signIn("pf@example.org", "wrong")->status, 200);
  // The password is right this time: after ten failures the sign-in is refused whatever is typed.
  // Each try came from a new visitor, so dropping the cookies does not help.
  auto blocked = visitor().signIn("pf@example.org", "password1");
  EXPECT_EQ(blocked->status, 429);
  EXPECT_TRUE(has(blocked, "Too many failed sign-ins."));
  // Code 4 means held back and code 3 a wrong password. This password is right, so the 4 can come
  // only from the failures on the pages.
  EXPECT_EQ(newClient().signIn("pf@example.org", "password1")["result"]["error_code"], 4);
  // ...and the command's failures hold back the pages.
  for (int i = 0; i < 10; ++i)
    EXPECT_EQ(newClient().signIn("pg@example.org", "wrong")["result"]["error_code"], 3);
  // The ten tries before this gave 3 and not 4, so the hold on the first address did not reach
  // this one, although all come from loopback.
  EXPECT_EQ(visitor().signIn("pg@example.org", "password1")->status, 429);
}

TEST_P(ParentPagesTest, AChildsPageShowsStarsRecentPlayAndTheLastSync) {
  ServiceClient client = newClient();
  // Set before the family is made and the parent signs in, so that the session does not age by a
  // jump of the clock.
  service().setNow(1767225600);  // 2026-01-01 00:00 UTC
  std::int64_t child = family(client, "ph@example.org");
  Visitor v = visitor();
  v.signIn("ph@example.org", "password1");
  auto before = v.get("/parents/child/" + std::to_string(child));
  EXPECT_TRUE(has(before, "Kim has not played yet."));
  EXPECT_TRUE(has(before, "<dt>Last sync</dt><dd>not yet</dd>"));

  // 125 seconds are 2 minutes and 5 seconds; the page shows 00:02, without the seconds.
  service().setNow(1767225600 + 125);
  // The play times come from the player and are shown as sent, while the time of the last sync
  // comes from the service's clock.
  json list = json::array({{{"guid", "LVL01_U01A01"},
                            {"has_score", 1},
                            {"percent", 70},
                            {"timestamp", "2025-12-31 18:05:00"},
                            {"star", 2}},
                           {{"guid", "LVL01_U02A04"},
                            {"has_score", 1},
                            {"percent", 95},
                            {"timestamp", "2025-12-31 18:20:00"},
                            {"star", 3}}});
  ASSERT_EQ(client.resultSync(child, list)["status"], "success");
  auto after = v.get("/parents/child/" + std::to_string(child));
  ASSERT_EQ(after->status, 200);
  // 2 and 3 stars from the two activities.
  EXPECT_TRUE(has(after, "<dt>Stars</dt><dd>★ 5</dd>"));
  EXPECT_TRUE(has(after, "<dt>Last sync</dt><dd>2026-01-01 00:02 UTC</dd>"));
  // The latest play first, named by its activity, level and unit.
  auto recent = after->body.substr(after->body.find("<ol class=\"recent"));
  // The list was sent with the earlier play first, so the order on the page is the page's own
  // work. The search begins at the list, so times shown above it do not count.
  EXPECT_LT(recent.find("2025-12-31 18:20"), recent.find("2025-12-31 18:05"));
  // LVL01_U01A01 is read as level 1, unit 1, first activity; its 2 stars show as two full and one
  // hollow.
  EXPECT_TRUE(has(after,
                  "<span class=\"what\">Find it</span><span class=\"where\">Level 1 · "
                  "Animals, Unit 1 · Pets</span><span class=\"stars\" role=\"img\" "
                  "aria-label=\"2 of 3 stars\">★★☆</span>"));
  // The unit's total is that of its only result, 3.
  EXPECT_TRUE(has(after, "Unit 2 · On the farm<span class=\"total\">★ 3</span>"));
  EXPECT_TRUE(has(v.get("/parents/"), "Last sync 2026-01-01 00:02 UTC"));
}

TEST_P(ParentPagesTest, ASessionEndsAfterAnHourIdleAndAtSignOut) {
  ServiceClient client = newClient();
  family(client, "pi@example.org");
  Visitor v = visitor();
  v.signIn("pi@example.org", "password1");
  std::int64_t now = service().now();
  // Each page keeps the session open for another hour.
  for (std::int64_t step : {3000, 3599, 3599}) {
    // The steps add up to 10198 seconds, nearly three hours after the sign-in, so the hour must
    // count from the last page read.
    service().setNow(now += step);
    EXPECT_TRUE(has(v.get("/parents/"), "Your children")) << step;
  }
  service().setNow(now += 3601);
  EXPECT_TRUE(has(v.get("/parents/"), "<h1>Sign in</h1>"));

  Visitor w = visitor();
  w.signIn("pi@example.org", "password1");
  // Kept aside, because signing out removes the cookie from the visitor.
  std::string secret = w.cookies["ovan_session"];
  // The session cookie alone must not be enough to sign out; the form's token is needed too.
  EXPECT_EQ(w.post("/parents/signout", {})->status, 403);
  EXPECT_EQ(w.post("/parents/signout", {{"csrf", std::string(64, '0')}})->status, 403);
  // Shows that the refused posts left the session open, and also loads the page whose token the
  // next post sends.
  EXPECT_TRUE(has(w.get("/parents/"), "Your children"));
  auto out = w.post("/parents/signout", {{"csrf", w.csrf()}});
  EXPECT_EQ(out->status, 303);
  EXPECT_EQ(w.cookies.count("ovan_session"), 0u);
  // The secret the browser held opens nothing any more.
  w.cookies["ovan_session"] = secret;
  // Sending the old cookie again shows that the session ended in the service and not merely in the
  // browser.
  EXPECT_TRUE(has(w.get("/parents/"), "<h1>Sign in</h1>"));
}

TEST_P(ParentPagesTest, ANewPasswordEndsTheSessions) {
  ServiceClient client = newClient();
  family(client, "pj@example.org");
  Visitor v = visitor();
  v.signIn("pj@example.org", "password1");
  // The change is made by the player's command, while the session on the pages is open.
  ASSERT_EQ(client.changePassword("pj@example.org", "password2")["status"], "success");
  EXPECT_TRUE(has(v.get("/parents/"), "<h1>Sign in</h1>"));
  EXPECT_EQ(v.signIn("pj@example.org", "password2")->status, 303);
}

TEST_P(ParentPagesTest, ATemporaryPasswordOpensNoPageAndTheRealOneDropsIt) {
  ServiceClient client = newClient();
  family(client, "pk@example.org");
  newClient().call("ForgetPassword", {{"email", "pk@example.org"}});
  std::smatch m;
  std::string temporary;
  // The password is read from the text of the mail, as a parent would do it; if several mails
  // matched, the last would count.
  for (const auto& mail : service().mails())
    if (std::regex_search(mail, m, std::regex("password is: ([a-z0-9]+)"))) temporary = m[1];
  ASSERT_FALSE(temporary.empty());
  Visitor v = visitor();
  auto refused = v.signIn("pk@example.org", temporary);
  // The temporary password is recognised and gets a message of its own, but no session.
  EXPECT_EQ(refused->status, 200);
  EXPECT_TRUE(has(refused, "This is a temporary password"));
  EXPECT_EQ(v.cookies.count("ovan_session"), 0u);
  // The parent remembered the password after all: as with SignIn, the reset is dropped.
  EXPECT_EQ(v.signIn("pk@example.org", "password1")->status, 303);
  // The same text now counts as a plain wrong password, code 3.
  EXPECT_EQ(newClient().signIn("pk@example.org", temporary)["result"]["error_code"], 3);
}

TEST_P(ParentPagesTest, OtherAddressesAndMethodsAnswerAsPagesDo) {
  struct Case {
    const char* method;
    const char* path;
    int status;
  };
  // "/parents" leads to the address with the slash, and a child's page without a session leads to
  // the sign-in. A known path with the wrong method is 404, and the encoded dots must not lead out
  // of the pages.
  const Case cases[] = {
      {"GET", "/parents", 303},         {"GET", "/parents/nothing", 404},
      {"POST", "/parents/", 404},       {"GET", "/parents/signin", 404},
      {"GET", "/parents/signout", 404}, {"POST", "/parents/style.css", 404},
      {"GET", "/parents/child/1", 303}, {"GET", "/parents/%2e%2e/webService", 404},
      {"HEAD", "/parents/", 200},       {"GET", "/parentsx", 404},
  };
  httplib::Client http("127.0.0.1", service().port());
  for (const auto& c : cases) {
    // The request is put together by hand so that one loop can send GET, POST and HEAD alike.
    httplib::Request request;
    request.method = c.method;
    request.path = c.path;
    auto r = http.send(request);
    ASSERT_TRUE(r) << c.method << " " << c.path;
    EXPECT_EQ(r->status, c.status) << c.method << " " << c.path;
    // "/parentsx" only begins like the pages and is not one of them, so their headers are not
    // expected on it.
    if (c.status == 404 && std::string_view(c.path) != "/parentsx") {
      EXPECT_EQ(r->get_header_value("Cache-Control"), "no-store") << c.path;
    }
  }
  // A form over the body limit is refused before it is read.
  httplib::Client big("127.0.0.1", service().port());
  // 2 * 1024 * 1024 is 2097152 bytes. The answer is 413 and not the 403 of a missing token, so the
  // size is checked first.
  auto r = big.Post("/parents/signin", std::string(2 * 1024 * 1024, 'a'),
                    "application/x-www-form-urlencoded");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 413);
}

// The last argument names each run after its backend, as in ".../sqlite", where gtest would
// otherwise use a number.
INSTANTIATE_TEST_SUITE_P(Backends, ParentPagesTest, testing::Values("sqlite", "postgres"),
                         [](const auto& info) { return info.param; });

}  // namespace
