// The routes of the parents' pages, their checks, and the HTML of each page.
#include "ParentPages.h"

#include "Crypto.h"
#include "FormFields.h"

#include <algorithm>
#include <ctime>
#include <unordered_map>
#include <vector>

// A const at namespace scope is local to its file unless declared extern, so the definition needs
// external linkage as well.
extern const char* const kParentStyle;

namespace {

// The final slash matters: answer() cuts off exactly this many characters to get the rest of the
// route.
constexpr std::string_view kRoot = "/parents/";
constexpr const char* kSessionCookie = "ovan_session";
constexpr const char* kFormCookie = "ovan_form";
constexpr std::size_t kRecentCount = 8;

// Every character that could end a text or an attribute value is written as a reference, so a
// child called <script> stays a name.
std::string escaped(std::string_view v) {
  std::string out;
  out.reserve(v.size() + 16);
  for (char c : v) {
    // One pass over the input, so the & of a reference just written is not escaped again: "<&"
    // becomes "&lt;&amp;".
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// One cookie's value from a Cookie header ("a=1; b=2"); empty when it is not there.
std::string cookieValue(std::string_view vHeader, std::string_view vName) {
  // Each round cuts one pair off the front of the header. The first pair with the name wins.
  while (!vHeader.empty()) {
    auto end = vHeader.find(';');
    std::string_view pair = vHeader.substr(0, end);
    vHeader = end == std::string_view::npos ? std::string_view() : vHeader.substr(end + 1);
    while (!pair.empty() && pair.front() == ' ') pair.remove_prefix(1);
    // Only the first = separates name from value, so "a=b=c" gives "b=c" for a.
    auto eq = pair.find('=');
    if (eq != std::string_view::npos && pair.substr(0, eq) == vName)
      return std::string(pair.substr(eq + 1));
  }
  return "";
}

std::string stars(int vStars) {
  // A value outside 0 to 3 is brought to the nearest end, so label and symbols agree: 2 gives ★★☆,
  // and 7 gives three full stars.
  vStars = std::clamp(vStars, 0, 3);
  std::string out = "<span class=\"stars\" role=\"img\" aria-label=\"" + std::to_string(vStars) +
                    " of 3 stars\">";
  for (int i = 0; i < 3; ++i) out += i < vStars ? "★" : "☆";
  return out + "</span>";
}

std::string utcTime(std::int64_t vSeconds) {
  std::time_t t = static_cast<std::time_t>(vSeconds);
  std::tm parts{};
  gmtime_r(&t, &parts);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M UTC", &parts);
  return text;
}

// A result's time as the device wrote it (YYYY-MM-DD HH:MM:SS), to the minute.
std::string playedAt(const std::string& vStamp) {
  // Sixteen characters reach the end of the minutes; a shorter stamp is shown whole. It is escaped
  // because the text comes from a device.
  return escaped(vStamp.size() >= 16 ? vStamp.substr(0, 16) : vStamp);
}

// Returns HTML with the theme already escaped, as unitName does; escaping it again would show the
// references as text.
std::string levelName(const CourseOutline::Level& vLevel) {
  std::string name = "Level " + std::to_string(vLevel.number);
  return vLevel.theme.empty() ? name : name + " · " + escaped(vLevel.theme);
}

std::string unitName(const CourseOutline::Unit& vUnit) {
  std::string name = "Unit " + std::to_string(vUnit.number);
  return vUnit.theme.empty() ? name : name + " · " + escaped(vUnit.theme);
}

}  // namespace

// What one request brings: its form, its cookies and the session they open.
struct ParentPages::Visit {
  // A reference, so a Visit must not outlive the request it was made for.
  const HttpRequest& request;
  // The cookie as the browser sent it; it may be set while session is empty, when no session was
  // found for it.
  std::string sessionSecret;
  std::string formCookie;
  std::optional<ParentSessions::Session> session;
  // Set for a POST whose form could be read. signIn() and signOut() use it without a check, so
  // they may be reached only by that way.
  std::optional<FormFields> form;
  // Cookies the answer sets or clears.
  std::vector<std::string> setCookies;
};

// The sessions read the time through the service by reference, so the service must outlive this
// object.
ParentPages::ParentPages(Config vConfig, CourseService& vService, Store& vStore,
                         const DigestVault& vVault)
    : mConfig(std::move(vConfig)),
      mService(vService),
      mStore(vStore),
      mVault(vVault),
      mSessions(vStore, [&vService] { return vService.now(); }) {}

// "/parents/x" is owned and "/parentsx" is not. answer() relies on being given only paths that
// pass this test.
bool ParentPages::owns(std::string_view vPath) {
  return vPath == "/parents" || vPath.rfind(kRoot, 0) == 0;
}

HttpAnswer ParentPages::answer(const HttpRequest& vRequest, const std::string& vPath) {
  bool get = vRequest.method == "GET" || vRequest.method == "HEAD";
  bool post = vRequest.method == "POST";
  // The cookies are set for the path /parents/, which does not match "/parents", so a browser
  // would not send them here.
  if (vPath == "/parents") return redirect(std::string(kRoot));
  // Answered before any cookie or session is looked at, as the style is the same for everyone.
  if (vPath == "/parents/style.css" && get) {
    HttpAnswer a;
    a.contentType = "text/css; charset=utf-8";
    a.body = kParentStyle;
    a.headers = {{"X-Content-Type-Options", "nosniff"}, {"Cache-Control", "max-age=3600"}};
    return a;
  }
  Visit visit{vRequest,
              cookieValue(vRequest.cookie, kSessionCookie),
              cookieValue(vRequest.cookie, kFormCookie),
              std::nullopt,
              std::nullopt,
              {}};
  if (!visit.sessionSecret.empty()) visit.session = mSessions.find(visit.sessionSecret);
  if (post) {
    // This comes before the parse because a body over the cap is counted but not kept, so there is
    // no whole form to read.
    if (vRequest.tooLarge) return page(413, "Too large", "<p>The form is too large.</p>", visit);
    // Only the start is compared, so a charset parameter after the type is accepted, and so is a
    // request that names no type.
    if (!vRequest.contentType.empty() &&
        vRequest.contentType.rfind("application/x-www-form-urlencoded", 0) != 0)
      return page(400, "Not a form", "<p>This is not a form of these pages.</p>", visit);
    try {
      visit.form = FormFields::parseUrlEncoded(vRequest.body);
    } catch (const std::invalid_argument&) {
      return page(400, "Not a form", "<p>The form could not be read.</p>", visit);
    }
  }
  // "/parents" has returned above, so the path is at least as long as kRoot; on a shorter one
  // substr would throw.
  std::string_view rest = std::string_view(vPath).substr(kRoot.size());
  if (rest.empty() && get) return visit.session ? overview(visit) : signInForm(visit, 200, "");
  if (rest == "signin" && post) return signIn(visit);
  if (rest == "signout" && post) return signOut(visit);
  if (rest.rfind("child/", 0) == 0 && get) {
    if (!visit.session) return redirect(std::string(kRoot));
    // Six is the length of "child/": the route "child/42" hands on "42".
    return childPage(visit, rest.substr(6));
  }
  // A known route with the wrong method ends here too, such as a GET of "signin".
  return notFound(visit);
}

std::string ParentPages::cookie(const std::string& vName, const std::string& vValue,
                                bool vClear) const {
  // A browser replaces or drops a cookie only when name and path match, so setting and clearing
  // share this text.
  std::string c = vName + "=" + vValue + "; Path=/parents/; HttpOnly; SameSite=Strict";
  if (vClear) c += "; Max-Age=0";
  if (mConfig.secureCookies) c += "; Secure";
  return c;
}

// The token is derived from the form cookie, so nothing is stored per form: signIn() derives it
// again from the cookie sent back and compares.
std::string ParentPages::formToken(const std::string& vFormCookie) const {
  return mVault.tag("parents sign-in form", vFormCookie);
}

// vTitle and vBody go into the page as HTML, so the caller must have escaped whatever in them
// comes from data.
HttpAnswer ParentPages::page(int vStatus, const std::string& vTitle, const std::string& vBody,
                             const Visit& vVisit) const {
  std::string bar;
  // The sign-out form carries the session's own csrf value, which signOut() checks.
  if (vVisit.session)
    bar =
        "<form class=\"signout\" method=\"post\" action=\"/parents/signout\">"
        "<input type=\"hidden\" name=\"csrf\" value=\"" +
        escaped(vVisit.session->csrf) + "\"><button type=\"submit\">Sign out</button></form>";
  HttpAnswer a;
  a.status = vStatus;
  a.contentType = "text/html; charset=utf-8";
  a.body =
      "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
      "<title>" +
      vTitle +
      " – Ovan for parents</title><link rel=\"stylesheet\" href=\"/parents/style.css\"></head>"
      "<body><header class=\"bar\"><a class=\"brand\" href=\"/parents/\">Ovan <span>for "
      "parents</span></a>" +
      bar + "</header><main>" + vBody + "</main></body></html>\n";
  // No script may run, no other site may frame or post into the pages, and nothing with a
  // child's data is kept by a browser or a proxy.
  a.headers = {{"Content-Security-Policy",
                "default-src 'none'; style-src 'self'; img-src 'self'; form-action 'self'; "
                "frame-ancestors 'none'; base-uri 'none'"},
               {"X-Content-Type-Options", "nosniff"},
               {"Referrer-Policy", "no-referrer"},
               {"X-Frame-Options", "DENY"},
               {"Cache-Control", "no-store"}};
  // Each cookie needs a Set-Cookie header of its own; they cannot be joined into one.
  for (const auto& c : vVisit.setCookies) a.headers.emplace_back("Set-Cookie", c);
  return a;
}

HttpAnswer ParentPages::redirect(const std::string& vTo) const {
  HttpAnswer a;
  // 303 makes the browser follow with a GET, so reloading the page after a sign-in does not send
  // the password again.
  a.status = 303;
  a.headers = {{"Location", vTo}, {"Cache-Control", "no-store"}};
  return a;
}

HttpAnswer ParentPages::notFound(const Visit& vVisit) {
  return page(404, "Not found",
              "<h1>Not found</h1><p>There is no such page. <a href=\"/parents/\">Back to your "
              "children</a></p>",
              vVisit);
}

HttpAnswer ParentPages::signInForm(const Visit& vVisit, int vStatus, const std::string& vMessage) {
  // The copy leaves out session and form, so the page has no sign-out button even when the
  // caller's visit holds a session.
  Visit visit{vVisit.request, vVisit.sessionSecret, vVisit.formCookie,
              std::nullopt,   std::nullopt,         vVisit.setCookies};
  // A usable cookie is kept, so sign-in forms open in other tabs stay valid. newSecret() must give
  // a text that isDigestText accepts, or signIn() would refuse the form made here.
  if (!Crypto::isDigestText(visit.formCookie)) {
    visit.formCookie = ParentSessions::newSecret();
    visit.setCookies.push_back(cookie(kFormCookie, visit.formCookie, false));
  }
  std::string body =
      "<section class=\"card signin\"><h1>Sign in</h1><p>See how your children are doing in "
      "Ovan: use the e-mail address and the password of your Ovan account.</p>";
  if (!vMessage.empty())
    body += "<p class=\"message\" role=\"alert\">" + escaped(vMessage) + "</p>";
  body +=
      "<form method=\"post\" action=\"/parents/signin\">"
      "<input type=\"hidden\" name=\"csrf\" value=\"" +
      formToken(visit.formCookie) +
      "\"><label for=\"email\">E-mail address</label>"
      "<input id=\"email\" name=\"email\" type=\"email\" autocomplete=\"username\" required>"
      "<label for=\"password\">Password</label>"
      "<input id=\"password\" name=\"password\" type=\"password\" "
      "autocomplete=\"current-password\" required>"
      "<button type=\"submit\">Sign in</button></form></section>";
  return page(vStatus, "Sign in", body, visit);
}

HttpAnswer ParentPages::signIn(const Visit& vVisit) {
  // A field that is missing or given twice reads as empty, so the checks below need only one case.
  auto field = [&](const char* vName) {
    std::optional<std::string> v;
    try {
      v = vVisit.form->get(vName);
    } catch (const std::invalid_argument&) {
      // A field given twice is no answer.
    }
    return v.value_or("");
  };
  std::string token = field("csrf");
  // The form is checked before the password, so a post that did not come from a form given to this
  // browser never reaches the sign-in service or its throttling.
  if (!Crypto::isDigestText(vVisit.formCookie) || token.empty() ||
      !Crypto::constantTimeEquals(formToken(vVisit.formCookie), token)) {
    // The empty form cookie makes signInForm() issue a new cookie and a token to match, so the
    // next try can succeed.
    Visit fresh{vVisit.request, vVisit.sessionSecret, "", std::nullopt, std::nullopt, {}};
    return signInForm(fresh, 403, "This form has expired. Please sign in again.");
  }
  auto result =
      mService.signInWithPassword(field("email"), field("password"), vVisit.request.remoteAddress);
  if (!result.parent) {
    // Throttling has its own answer; every other refusal gets one shared message, which does not
    // tell whether the address or the password was wrong.
    if (result.refusal == ServiceError::Throttled)
      return signInForm(vVisit, 429, "Too many failed sign-ins. Please try again later.");
    return signInForm(vVisit, 200, "The e-mail address or the password is not correct.");
  }
  // Returns before a session is opened, so a temporary password gives no access to the children's
  // pages.
  if (result.temporary)
    return signInForm(vVisit, 200,
                      "This is a temporary password: please sign in to the Ovan app with it and "
                      "choose a new password there first.");
  // A session the browser held before is ended: the new one gets a secret of its own.
  if (!vVisit.sessionSecret.empty()) mSessions.close(vVisit.sessionSecret);
  // open() gives the secret that goes into the cookie; later requests bring it back and answer()
  // looks up the session by it.
  HttpAnswer a = redirect(std::string(kRoot));
  a.headers.emplace_back("Set-Cookie",
                         cookie(kSessionCookie, mSessions.open(result.parent->id), false));
  // The form cookie has done its work; the next sign-in form gets a new one.
  a.headers.emplace_back("Set-Cookie", cookie(kFormCookie, "", true));
  return a;
}

HttpAnswer ParentPages::signOut(const Visit& vVisit) {
  // Without a session there is nothing to end, and the check below reads its csrf value.
  if (!vVisit.session) return redirect(std::string(kRoot));
  std::optional<std::string> token;
  try {
    token = vVisit.form->get("csrf");
  } catch (const std::invalid_argument&) {
  }
  // A token that is missing, given twice or wrong leaves the session open.
  if (!token || !Crypto::constantTimeEquals(vVisit.session->csrf, *token))
    return page(403, "Not signed out",
                "<h1>Not signed out</h1><p>This form has expired. <a href=\"/parents/\">Back to "
                "your children</a></p>",
                vVisit);
  // The session is ended in the store of sessions as well as in the browser, so the old secret is
  // of no further use.
  mSessions.close(vVisit.sessionSecret);
  HttpAnswer a = redirect(std::string(kRoot));
  a.headers.emplace_back("Set-Cookie", cookie(kSessionCookie, "", true));
  return a;
}

// Needs visit.session; answer() calls it only when there is one.
HttpAnswer ParentPages::overview(const Visit& vVisit) {
  auto parent = mStore.parentWithChildren(vVisit.session->parentId);
  // The session may still be open when its parent is no longer found; the visitor then gets the
  // sign-in form.
  if (!parent) return signInForm(vVisit, 200, "");
  std::string body = "<h1>Your children</h1>";
  if (parent->children.empty())
    body += "<p class=\"card\">No children yet: add them in the Ovan app.</p>";
  body += "<ul class=\"children\">";
  for (const auto& child : parent->children) {
    int total = 0;
    std::size_t played = 0;
    for (const auto& e : mStore.results(child.id)) {
      // Results for activities outside the outline are left out, as on the child's page. With a
      // 3-star result, one without a score and one unknown, the card shows 3 stars and 2
      // activities played.
      if (!mConfig.outline.find(e.guid).activity) continue;
      ++played;
      if (e.has_score) total += std::clamp(e.star, 0, 3);
    }
    std::int64_t synced = mStore.lastSync(child.id);
    body += "<li class=\"card\"><a class=\"child\" href=\"/parents/child/" +
            std::to_string(child.id) + "\">" + escaped(child.fullName) +
            "</a><p class=\"facts\"><span>★ " + std::to_string(total) + " stars</span><span>" +
            std::to_string(played) + " activities played</span><span>Unit " +
            std::to_string(mStore.accessUnit(child.id)) + " reached</span><span>" +
            (synced > 0 ? "Last sync " + utcTime(synced) : std::string("Not synced yet")) +
            "</span></p></li>";
  }
  body += "</ul>";
  return page(200, "Your children", body, vVisit);
}

HttpAnswer ParentPages::childPage(const Visit& vVisit, std::string_view vId) {
  auto id = FormFields::wholeNumber(vId, INT32_MAX);
  // The parent is loaded only for a valid number, so *id below is read only when there is one.
  // child points into parent, which must stay alive to the end of the method.
  auto parent = id ? mStore.parentWithChildren(vVisit.session->parentId) : std::nullopt;
  const Store::Child* child = nullptr;
  if (parent)
    for (const auto& c : parent->children)
      if (c.id == *id) child = &c;
  // Another parent's child is answered as one that does not exist.
  if (!child) return notFound(vVisit);

  std::vector<ResultEntry> results = mStore.results(child->id);
  // From here on every result has an activity in the outline, so the lookups below use what find()
  // gives without a check.
  std::erase_if(results,
                [&](const ResultEntry& e) { return !mConfig.outline.find(e.guid).activity; });
  // Holds pointers into results, as recent does below, so results must not be changed once these
  // are filled.
  std::unordered_map<std::string, const ResultEntry*> byGuid;
  int total = 0;
  for (const auto& e : results) {
    byGuid[e.guid] = &e;
    if (e.has_score) total += std::clamp(e.star, 0, 3);
  }
  int unit = mStore.accessUnit(child->id);
  std::int64_t synced = mStore.lastSync(child->id);
  // Already escaped, and used as it is in the heading, the empty notice and the title.
  std::string name = escaped(child->fullName);

  // Four units make a level: unit 4 gives 7 / 4 = 1, and unit 5 gives 8 / 4 = 2.
  std::string body = "<p class=\"back\"><a href=\"/parents/\">← All children</a></p><h1>" + name +
                     "</h1><dl class=\"facts card\"><div><dt>Stars</dt><dd>★ " +
                     std::to_string(total) + "</dd></div><div><dt>Reached</dt><dd>Level " +
                     std::to_string((unit + 3) / 4) + ", unit " + std::to_string(unit) +
                     "</dd></div><div><dt>Last sync</dt><dd>" +
                     (synced > 0 ? utcTime(synced) : std::string("not yet")) + "</dd></div></dl>";

  body += "<h2>Last played</h2>";
  std::vector<const ResultEntry*> recent;
  for (const auto& e : results) recent.push_back(&e);
  // Stamps of the form YYYY-MM-DD HH:MM:SS sort by time when compared as text. Newest come first,
  // and results with equal stamps keep the order the store gave.
  std::stable_sort(recent.begin(), recent.end(), [](const ResultEntry* a, const ResultEntry* b) {
    return a->timestamp > b->timestamp;
  });
  // Only ever shrinks the list; growing it would add null pointers, which the loop below would
  // follow.
  if (recent.size() > kRecentCount) recent.resize(kRecentCount);
  if (recent.empty())
    body += "<p class=\"card\">" + name + " has not played yet.</p>";
  else
    body += "<ol class=\"recent card\">";
  for (const ResultEntry* e : recent) {
    auto place = mConfig.outline.find(e->guid);
    body += "<li><span class=\"what\">" + escaped(place.activity->title) +
            "</span><span class=\"where\">" + levelName(*place.level) + ", " +
            unitName(*place.unit) + "</span>" +
            (e->has_score ? stars(e->star) : std::string("<span class=\"done\">done</span>")) +
            "<span class=\"when\">" + playedAt(e->timestamp) + "</span></li>";
  }
  // Closes the list under the same condition that opened it.
  if (!recent.empty()) body += "</ol>";

  body += "<h2>Stars by level and unit</h2>";
  // The levels up to the one reached, and any later one with a result, so that a long course
  // does not fill the page with empty units.
  int lastLevel = (unit + 3) / 4;
  // With unit 6 reached, the start is level 2; a result in level 4 raises it to 4, and level 3 is
  // then shown as well, even if empty.
  for (const auto& e : results)
    lastLevel = std::max(lastLevel, mConfig.outline.find(e.guid).level->number);
  for (const auto& level : mConfig.outline.levels()) {
    // Stopping here relies on the outline listing its levels in ascending order.
    if (level.number > lastLevel) break;
    int levelStars = 0;
    std::string units;
    // Items are gathered first because the heading in front of them shows their sum; the level
    // does the same with its units.
    for (const auto& u : level.units) {
      int unitStars = 0;
      std::string items;
      for (const auto& activity : u.activities) {
        auto it = byGuid.find(activity.guid);
        const ResultEntry* e = it == byGuid.end() ? nullptr : it->second;
        if (e && e->has_score) unitStars += std::clamp(e->star, 0, 3);
        // Three cases: no result is "not played", a result with a score shows its stars, even
        // none, and one without a score is "done".
        items += "<li><span class=\"what\">" + escaped(activity.title) + "</span>" +
                 (!e             ? std::string("<span class=\"todo\">not played</span>")
                  : e->has_score ? stars(e->star)
                                 : std::string("<span class=\"done\">done</span>")) +
                 "</li>";
      }
      levelStars += unitStars;
      units += "<div class=\"unit card\"><h4>" + unitName(u) + "<span class=\"total\">★ " +
               std::to_string(unitStars) + "</span></h4><ul>" + items + "</ul></div>";
    }
    body += "<section class=\"level\"><h3>" + levelName(level) + "<span class=\"total\">★ " +
            std::to_string(levelStars) + "</span></h3><div class=\"units\">" + units +
            "</div></section>";
  }
  // Compares a level number with a count, so it relies on levels being numbered from 1 without
  // gaps: of 5 levels with 2 the last shown, the text names 3 to 5.
  if (lastLevel < static_cast<int>(mConfig.outline.levels().size()))
    body += "<p class=\"later\">Levels " + std::to_string(lastLevel + 1) + " to " +
            std::to_string(mConfig.outline.levels().size()) + " are not started yet.</p>";
  return page(200, name, body, vVisit);
}
