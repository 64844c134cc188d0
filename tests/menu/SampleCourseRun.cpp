// The sample course's run: the entry as the player starts it, input on real elements, and a
// child who hears each question (the sound "<Type>_<n>_Question_<q>.mp3" that plays) and taps
// the option the course builder made its answer.
#include "SampleCourseRun.h"

#include <chrono>
#include <regex>

#include "CurlHttp.h"
#include "Error.h"
#include "Main.h"
#include "MenuProbe.h"
#include "cConnect.h"
#include "cControls.h"
#include "cOvan_Main.h"

namespace {

// Counted in real time, since the network answers in real time; each until call starts it afresh,
// so playToResult and quitActivity can take longer in all.
constexpr auto kRunPatience = std::chrono::seconds(60);

// Direct children are compared before any subtree is entered, so a child of vFrom wins over a
// deeper element of the same name in an earlier branch. vFrom itself is not compared; null means
// that nothing below it has the name.
ElementPtr below(const ElementPtr& vFrom, const std::string& vName) {
  for (int i = 0; i < vFrom->numChildren(); ++i)
    if (vFrom->childAt(i)->name() == vName) return vFrom->childAt(i);
  for (int i = 0; i < vFrom->numChildren(); ++i)
    if (auto hit = below(vFrom->childAt(i), vName)) return hit;
  return nullptr;
}

}  // namespace

SampleCourseRun::SampleCourseRun(const std::string& vEndpoint)
    : mDriver(std::make_unique<TestDriver>(std::vector<std::pair<std::string, std::string>>{
          {"course", OVAN_SAMPLE_COURSE}, {"endpoint", vEndpoint}})) {}

SampleCourseRun::~SampleCourseRun() = default;

void SampleCourseRun::boot() {
  auto http = std::make_unique<CurlHttp>();
  // Borrowed: the runtime owns the backend after the move, and a later boot puts a new one in its
  // place.
  mHttp = http.get();
  Runtime::get().setHttp(std::move(http));
  cControls::fRegister();
  // The menu makes the activity classes known itself, as it does in the player.
  Main::fStart({cOvan_Menu::ClassName,
                [](const ElementPtr& e) -> cObject* { return new MenuProbe(e); },
                [](const ElementPtr& e) -> cObject* { return MenuProbe::fCreate(e); }});
}

void SampleCourseRun::start() {
  boot();
  if (!settleIn("Idle")) throw Error("SampleCourseRun: the menu did not come to rest");
}

void SampleCourseRun::restart(const std::string& vEndpoint) {
  Runtime& rt = Runtime::get();
  // Copied before the stop; only the endpoint changes, so the other settings carry over while the
  // clock starts anew.
  Settings s = rt.settings();
  s.set("endpoint", vEndpoint);
  rt.stop();
  rt.start(s, std::make_unique<VirtualClock>());
  start();
}

// Searched for at each call instead of kept, since a restart brings another menu object.
MenuProbe& SampleCourseRun::menu() const {
  for (cObject* c : Runtime::get().controllers())
    if (auto* m = dynamic_cast<MenuProbe*>(c)) return *m;
  throw Error("SampleCourseRun: the menu is not running");
}

std::string SampleCourseRun::state() const {
  return menu().fStateName();
}

cOvan_Main* SampleCourseRun::activity() const {
  return dynamic_cast<cOvan_Main*>(Runtime::get().topModule());
}

// vDone is tested before the deadline, so a condition that already holds costs no time and one met
// in the last turn still counts. Each turn first gives a busy transfer a short real wait, then
// moves the virtual clock by 20; with no transfer, virtual time runs as fast as the loop can turn.
bool SampleCourseRun::until(const std::function<bool()>& vDone) {
  auto deadline = std::chrono::steady_clock::now() + kRunPatience;
  while (!vDone()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    if (mHttp && mHttp->busy()) mHttp->wait(5);
    mDriver->advance(20);
  }
  return true;
}

// The state alone is not enough: an answer still under way could move the menu on after the wait.
bool SampleCourseRun::settleIn(const std::string& vState) {
  return until([&] { return state() == vState && !(mHttp && mHttp->busy()); });
}

void SampleCourseRun::click(const ElementPtr& vElement) {
  Point p = mDriver->centerOf(vElement);
  mDriver->moveTo(p);
  mDriver->click(p);
}

void SampleCourseRun::click(const std::string& vPath) {
  click(find(vPath));
}

void SampleCourseRun::type(const std::string& vPath, const std::string& vText) {
  click(vPath);
  mDriver->type(vText);
}

void SampleCourseRun::signUp(const std::string& vEmail, const std::string& vPassword) {
  click("mcForm/pbForm_SignUp");
  settleIn("Idle");
  type("mcForm/tfInput_first_name", "Ana");
  type("mcForm/tfInput_last_name", "Lee");
  type("mcForm/tfInput_email", vEmail);
  type("mcForm/tfInput_password", vPassword);
  type("mcForm/tfInput_password2", vPassword);
  click("mcForm/pbDroplist");
  // A country answers a click on its name, not on the empty end of its line.
  ElementPtr country = find("mcForm/ctOption_4");
  // Aims at the middle of the first character; without one, a one by one box at the element's own
  // origin stands in.
  Rect r = country->charBoundaries(0).value_or(Rect{0, 0, 1, 1});
  Point p = country->localToGlobal({r.x + r.width / 2, r.y + r.height / 2});
  mDriver->moveTo(p);
  mDriver->click(p);
  click("mcForm/pbSubmit");
  settleIn("Idle");
}

void SampleCourseRun::signIn(const std::string& vEmail, const std::string& vPassword) {
  type("mcForm/tfInput_email", vEmail);
  type("mcForm/tfInput_password", vPassword);
  click("mcForm/pbSubmit");
  settleIn("Idle");
}

void SampleCourseRun::createChild(const std::string& vName) {
  type("mcForm/tfInput_child_full_name", vName);
  click("mcForm/pbSubmit");
  settleIn("Idle");
}

ElementPtr SampleCourseRun::inActivity(const std::string& vName) const {
  cOvan_Main* a = activity();
  if (!a) throw Error("SampleCourseRun: no activity runs");
  ElementPtr e = below(a->pPeer(), vName);
  if (!e) throw Error("SampleCourseRun: the activity has no " + vName);
  return e;
}

void SampleCourseRun::answer(const std::string& vType, int vPart, const std::string& vQuestion) {
  // Parts share option names: each is looked for in its own part.
  const ElementPtr part = inActivity("mcPart_" + std::to_string(vPart) + "_" + vType);
  auto option = [&](const std::string& vName) {
    ElementPtr e = below(part, vName);
    if (!e) throw Error("SampleCourseRun: " + part->name() + " has no " + vName);
    return e;
  };
  if (vType == cOvan_Main::Type_Check) {
    // The question names its picture.
    click(option("rbOption_" + vQuestion));
  } else if (vType == cOvan_Main::Type_Check2 || vType == cOvan_Main::Type_Check3) {
    // Question q asks for the option whose letter stands at place q of the part's answer key.
    const std::string key = option("tfAnswers")->text();
    const auto q = static_cast<std::size_t>(std::stoi(vQuestion));
    // Places count from 0: with the key "CAB", question 1 asks for rbOption_A. A q equal to the
    // length must be caught here, as substr would give an empty string there instead of throwing.
    if (q >= key.size())
      throw Error("SampleCourseRun: " + part->name() + " has no answer " + vQuestion);
    click(option("rbOption_" + key.substr(q, 1)));
  } else if (vType == cOvan_Main::Type_CheckWithCombo) {
    // A pair "<a>_<b>": both boxes, one after the other.
    const auto sep = vQuestion.find('_');
    // "2_5" clicks cbOption_2, then cbOption_5.
    click(option("cbOption_" + vQuestion.substr(0, sep)));
    click(option("cbOption_" + vQuestion.substr(sep + 1)));
  } else {
    throw Error("SampleCourseRun: no answer for the part type " + vType);
  }
}

// Each turn notes the question that sounds, then acts on the activity's state: an answer in Idle,
// the end in Result. An activity that ends too early throws at once instead of waiting out the
// time limit.
int SampleCourseRun::playToResult() {
  // The whole name must match: "Foo_2_Question_3_5.mp3" gives type Foo, part 2 and question "3_5",
  // as only the question may hold underscores.
  static const std::regex kQuestion(R"(([A-Za-z0-9]+)_([0-9]+)_Question_([A-Za-z0-9_]+)\.mp3)");
  if (!until([&] { return activity() != nullptr; }))
    throw Error("SampleCourseRun: the activity did not start");
  const std::string id = menu().mActivityID;
  std::smatch m;
  std::string type, question;
  int part = -1;
  bool done = until([&] {
    cOvan_Main* a = activity();
    if (!a) throw Error("SampleCourseRun: " + id + " ended before its result");
    for (const auto& s : Runtime::get().playingSounds()) {
      if (std::regex_match(s, m, kQuestion)) {
        type = m[1];
        part = std::stoi(m[2]);
        question = m[3];
      }
    }
    const std::string now = a->fStateName();
    // Input comes back in Result once the menu has stored the record and its message played.
    if (now == cOvan_Main::State_Result) return a->pEnabled();
    // The question may have been heard in an earlier turn, before Idle came. It is cleared once
    // answered, so that only a sound heard again brings another answer.
    if (now == cOvan_Main::State_Idle && !question.empty()) {
      answer(type, part, question);
      question.clear();
    }
    return false;
  });
  if (!done)
    throw Error("SampleCourseRun: " + id + " reached no result (activity in " +
                (activity() ? activity()->fStateName() : std::string("none")) + ", at " +
                std::to_string(Runtime::get().clock().now()) + " ms)");
  // The stars come from the menu's list, not from the activity, so a result that was played but
  // not stored ends in the throw below.
  for (const auto& e : menu().mResult.asArray())
    if (e["guid"].asString() == id) return static_cast<int>(e["star"].asNumber());
  throw Error("SampleCourseRun: the menu stored no result for " + id);
}

void SampleCourseRun::quitActivity() {
  click(inActivity("cbMenu"));
  click(inActivity("pbQuit"));
  if (!until([&] { return activity() == nullptr; }) || !settleIn("Idle"))
    throw Error("SampleCourseRun: the activity did not end");
}
