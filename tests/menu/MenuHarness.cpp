// The menu's test harness: the runtime on a virtual clock with the real HTTP backend, the test
// menu module and activities, and the entry as the player runs it.
#include "MenuHarness.h"

#include <chrono>

#include "Answers.h"
#include "CurlHttp.h"
#include "Error.h"
#include "Main.h"
#include "cConnect.h"
#include "cControls.h"

namespace {

// Measured on the real clock: the service answers in real time, however far the virtual clock has
// run.
constexpr auto kPatience = std::chrono::seconds(30);

// Gives the runtime both ways to make a T, by its constructor and by its own fCreate, under a name
// that need not be T's own.
template <class T>
ClassDefinition definitionOf(const std::string& vName) {
  return {vName, [](const ElementPtr& e) -> cObject* { return new T(e); },
          [](const ElementPtr& e) -> cObject* { return T::fCreate(e); }};
}

}  // namespace

// Only prepares the run: the scene is written now, and the menu starts with start(). The list of
// heard signals is static and outlives a harness, so it is emptied here; a relaunch leaves it as
// it is.
MenuHarness::MenuHarness(LoopbackService& vService, SettingList vSettings, MenuScene vScene)
    : mService(vService), mSettings(std::move(vSettings)), mScene(std::move(vScene)) {
  SettingList all{{"endpoint", mService.endpoint()}};
  all.insert(all.end(), mSettings.begin(), mSettings.end());
  mDriver = std::make_unique<TestDriver>(all);
  mScene.write(*mDriver);
  FakeActivity::heard.clear();
}

MenuHarness::~MenuHarness() = default;

void MenuHarness::boot() {
  auto http = std::make_unique<CurlHttp>();
  // The runtime owns the backend; this plain pointer is taken before the move and replaced at each
  // boot.
  mHttp = http.get();
  Runtime::get().setHttp(std::move(http));
  cControls::fRegister();
  cSys::fAddDefinition(definitionOf<FakeActivity>(FakeActivity::ClassName));
  // The probe goes in under the real menu's class name, so the program's entry creates a
  // MenuProbe, which menu() later finds by its type.
  Main::fStart(definitionOf<MenuProbe>(cOvan_Menu::ClassName));
}

void MenuHarness::start(const std::string& vState) {
  boot();
  settleIn(vState);
}

void MenuHarness::restart(const std::string& vEndpoint, const std::string& vState) {
  relaunch(vEndpoint);
  settleIn(vState);
}

void MenuHarness::relaunch(const std::string& vEndpoint) {
  Runtime& rt = Runtime::get();
  // The settings are carried over from the ended run with only the endpoint changed. Recording is
  // switched on again before boot, so that the new menu's first signals are in the record too.
  Settings s = rt.settings();
  s.set("endpoint", vEndpoint);
  rt.stop();
  rt.start(s, std::make_unique<VirtualClock>());
  rt.recordSignals(true);
  boot();
}

std::string MenuHarness::deadEndpoint() {
  // The discard port on loopback: nothing listens there, the connection is refused at once.
  return "http://127.0.0.1:9/webService/default/index";
}

// Looks the menu up at each call, because a relaunch replaces it; do not keep the reference across
// one. Throws when no menu is running, and so does state().
MenuProbe& MenuHarness::menu() const {
  for (cObject* c : Runtime::get().controllers())
    if (auto* m = dynamic_cast<MenuProbe*>(c)) return *m;
  throw Error("MenuHarness: the menu is not running");
}

FakeActivity* MenuHarness::activity() const {
  // The cast gives null for a top module of another type, such as the menu.
  return dynamic_cast<FakeActivity*>(Runtime::get().topModule());
}

// Checks vDone before anything runs, so a condition that already holds costs no time. Each round
// first gives a pending request some real time, then moves the virtual clock by 20; with nothing
// pending, virtual time runs as fast as the loop can turn.
bool MenuHarness::until(const std::function<bool()>& vDone) {
  auto deadline = std::chrono::steady_clock::now() + kPatience;
  while (!vDone()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    if (mHttp && mHttp->busy()) mHttp->wait(5);
    mDriver->advance(20);
  }
  return true;
}

bool MenuHarness::settleIn(const std::string& vState) {
  // The state alone is not enough: the menu may already be in vState while an answer that will
  // move it on is still under way.
  return until([&] { return state() == vState && !(mHttp && mHttp->busy()); });
}

void MenuHarness::click(const std::string& vPath) {
  // The pointer comes over the element first, as a finger or a mouse does.
  Point p = mDriver->centerOf(find(vPath));
  mDriver->moveTo(p);
  mDriver->click(p);
}

void MenuHarness::clickText(const std::string& vPath) {
  ElementPtr e = find(vPath);
  // Aims at the middle of the first character: a box at 10, 4 of size 8 by 12 gives 14, 10 in the
  // element's own coordinates, which are then made global. Without a character box, a unit square
  // at the origin is used.
  Rect r = e->charBoundaries(0).value_or(Rect{0, 0, 1, 1});
  Point p = e->localToGlobal({r.x + r.width / 2, r.y + r.height / 2});
  mDriver->moveTo(p);
  mDriver->click(p);
}

// Needs the form with the sign-up button on screen. The drop list has to be opened before its
// option can be clicked. The names and the option 7 are the values prepareParent sends, so both
// ways make a like parent.
void MenuHarness::signUp(const std::string& vEmail, const std::string& vPassword) {
  click("mcForm/pbForm_SignUp");
  settleIn("Idle");
  fill("mcForm/tfInput_first_name", "Ana");
  fill("mcForm/tfInput_last_name", "Lee");
  fill("mcForm/tfInput_email", vEmail);
  fill("mcForm/tfInput_password", vPassword);
  fill("mcForm/tfInput_password2", vPassword);
  click("mcForm/pbDroplist");
  clickText("mcForm/ctOption_7");
  click("mcForm/pbSubmit");
  settleIn("Idle");
}

// Does not tell whether the menu came to rest or the sign-in worked; the test checks that itself.
void MenuHarness::signIn(const std::string& vEmail, const std::string& vPassword) {
  fill("mcForm/tfInput_email", vEmail);
  fill("mcForm/tfInput_password", vPassword);
  click("mcForm/pbSubmit");
  settleIn("Idle");
}

void MenuHarness::createChild(const std::string& vName) {
  fill("mcForm/tfInput_child_full_name", vName);
  click("mcForm/pbSubmit");
  settleIn("Idle");
}

namespace {

// A client of another device: its store keys carry their own prefix, and each call waits for
// its answer, which must be "Service".
class OtherDevice {
 public:
  explicit OtherDevice(TestDriver& vDriver) : mDriver(vDriver) {
    // The run's own backend when there is one, so that the menu's keeps working.
    if (!Runtime::get().http()) Runtime::get().setHttp(std::make_unique<CurlHttp>());
    // The cast is not checked, so a backend set before this point has to be a CurlHttp.
    mHttp = static_cast<CurlHttp*>(Runtime::get().http());
    // The prefix is static, shared by all clients, so it is set just for the life of this object
    // and cleared by the destructor. Keep an OtherDevice no longer than its calls need.
    cConnect::xTest = "elsewhere_";
  }
  ~OtherDevice() { cConnect::xTest.clear(); }

  // Makes one call and waits until the number of heard answers grows. Running out of time and an
  // answer other than "Service" end in the same Error, so a caller that gets a result knows the
  // call succeeded.
  const Json& call(const std::function<void(cConnect&, Answers&)>& vCall) {
    std::size_t before = mAnswers.heard.size();
    vCall(mClient, mAnswers);
    auto deadline = std::chrono::steady_clock::now() + kPatience;
    while (mAnswers.heard.size() == before && std::chrono::steady_clock::now() < deadline) {
      mHttp->wait(5);
      mDriver.settle();
    }
    if (mAnswers.heard.size() == before || mAnswers.lastSignal() != "Service")
      throw Error("MenuHarness: the service refused a call of the other device");
    return mAnswers.lastData().asJson()["result"];
  }

 private:
  TestDriver& mDriver;
  CurlHttp* mHttp = nullptr;
  cConnect mClient{cSys::fGetSetting("endpoint")};
  Answers mAnswers;
};

}  // namespace

// One client makes all the calls, because creating a child names no parent: it relies on the
// sign-in before it. Children are created one after another in the order of vChildren; an empty
// list leaves a parent without any.
void MenuHarness::prepareParent(TestDriver& vDriver, const std::string& vEmail,
                                const std::string& vPassword,
                                const std::vector<std::string>& vChildren) {
  OtherDevice other(vDriver);
  other.call([&](cConnect& c, Answers& a) {
    c.fSignUp(&a, "Service", vEmail, vPassword,
              {{"first_name", "Ana"}, {"last_name", "Lee"}, {"country_id", "7"}});
  });
  other.call([&](cConnect& c, Answers& a) { c.fSignIn(&a, "Service", vEmail, vPassword); });
  for (const auto& name : vChildren)
    other.call([&](cConnect& c, Answers& a) { c.fCreateChild(&a, "Service", name); });
}

std::pair<Json, Json> MenuHarness::serviceRecords(TestDriver& vDriver, const std::string& vEmail,
                                                  const std::string& vPassword,
                                                  std::int32_t vChild) {
  OtherDevice other(vDriver);
  other.call([&](cConnect& c, Answers& a) { c.fSignIn(&a, "Service", vEmail, vPassword); });
  // Passes 0 where playedElsewhere passes results, so this call just reads. Both answers are
  // copied, because the client's last data changes with the next call. Only the results are asked
  // for by child; the access data goes by the signed-in parent.
  Json results =
      other.call([&](cConnect& c, Answers& a) { c.fResultSync(&a, "Service", vChild, Json(0)); });
  Json access =
      other.call([&](cConnect& c, Answers& a) { c.fRetrieveGameAccessData(&a, "Service"); });
  return {results, access};
}

void MenuHarness::playedElsewhere(TestDriver& vDriver, const std::string& vEmail,
                                  const std::string& vPassword, std::int32_t vChild,
                                  const Json& vResult) {
  OtherDevice other(vDriver);
  other.call([&](cConnect& c, Answers& a) { c.fSignIn(&a, "Service", vEmail, vPassword); });
  other.call([&](cConnect& c, Answers& a) { c.fResultSync(&a, "Service", vChild, vResult); });
}

void MenuHarness::changePassword(TestDriver& vDriver, const std::string& vEmail,
                                 const std::string& vPassword, const std::string& vNewPassword) {
  // Signs in with the old password first, as the change itself carries only the new one.
  OtherDevice other(vDriver);
  other.call([&](cConnect& c, Answers& a) { c.fSignIn(&a, "Service", vEmail, vPassword); });
  other.call([&](cConnect& c, Answers& a) { c.fChangePassword(&a, "Service", vNewPassword); });
}
