// Playing one activity module through as a child would, and the report lines.
#include "CourseCheck.h"

#include <filesystem>
#include <map>

#include "CheckMenu.h"
#include "Error.h"
#include "ModuleLoader.h"
#include "RandomPlayer.h"
#include "Runtime.h"
#include "TestDriver.h"
#include "ToneMicrophone.h"
#include "cControls.h"
#include "cModule.h"
#include "cString.h"

namespace fs = std::filesystem;

namespace {

// Nothing takes input (a question or a feedback plays): time goes on by this much.
constexpr double kPauseMs = 250;
// After its result an activity plays its message; the child then looks for "pbNextActivity"
// this long.
constexpr double kAfterResultMs = 60 * 1000;

// The seed of one module's run: the same for a module whichever others are checked with it.
unsigned seedFor(unsigned vSeed, const std::string& vId) {
  std::uint32_t h = 2166136261u;
  for (unsigned char c : vId) h = (h ^ c) * 16777619u;
  return h ^ vSeed;
}

// The parts of the running module ("mcPart_<n>_<type>" children of its root), each marked
// once it has been on the screen.
void noteParts(std::map<std::string, bool>& vSeen) {
  auto* module = dynamic_cast<cModule*>(Runtime::get().topModule());
  if (!module || !module->pPeer()) return;
  const ElementPtr& root = module->pPeer();
  for (int i = 0; i < root->numChildren(); ++i) {
    const ElementPtr& c = root->childAt(i);
    if (!cString::fIsPrefix(c->name(), "mcPart_")) continue;
    bool& seen = vSeen[c->name()];
    seen = seen || c->visible();
  }
}

// The first part the child never saw, or "".
std::string unseenPart(const std::map<std::string, bool>& vSeen) {
  for (const auto& [name, seen] : vSeen)
    if (!seen) return name;
  return "";
}

// The part on the screen now, or "".
std::string partShown() {
  auto* module = dynamic_cast<cModule*>(Runtime::get().topModule());
  if (!module || !module->pPeer()) return "";
  const ElementPtr& root = module->pPeer();
  for (int i = 0; i < root->numChildren(); ++i) {
    const ElementPtr& c = root->childAt(i);
    if (cString::fIsPrefix(c->name(), "mcPart_") && c->visible()) return c->name();
  }
  return "";
}

std::string duration(double vMs) {
  const long s = static_cast<long>(vMs / 1000);
  if (s < 60) return std::to_string(s) + " s";
  return std::to_string(s / 60) + " min " + std::to_string(s % 60) + " s";
}

}  // namespace

std::string CourseCheck::Report::line() const {
  std::string text;
  if (ok) {
    text = "OK    " + id + "  " +
           (stars < 0 ? std::string("no score")
                      : std::to_string(stars) + (stars == 1 ? " star" : " stars")) +
           " after " + duration(virtualMs) + (stayed ? ", no \"pbNextActivity\"" : "");
  } else {
    text = "FAIL  " + id + "  " + message + " (state \"" + state + "\", after " +
           duration(virtualMs) + ")";
  }
  for (char& c : text)
    if (c == '\n' || c == '\r') c = ' ';
  return text;
}

std::vector<std::string> CourseCheck::modules(const std::string& vFolder) {
  std::error_code ec;
  if (!fs::is_directory(vFolder, ec)) throw Error("no course folder " + vFolder);
  std::vector<std::string> ids;
  for (const auto& entry : fs::directory_iterator(vFolder)) {
    if (!entry.is_directory()) continue;
    const std::string id = entry.path().filename().string();
    if (fs::is_regular_file(entry.path() / (id + ModuleLoader::Extension), ec)) ids.push_back(id);
  }
  std::sort(ids.begin(), ids.end());
  return ids;
}

CourseCheck::Report CourseCheck::check(const std::string& vId) const {
  Report report;
  report.id = vId;
  // The menu outlives the runtime's stop, in which the activity hears "End" and may still
  // turn to it.
  CheckMenu menu(vId);
  TestDriver driver({{"course", mFolder}});
  Runtime& rt = driver.runtime();
  // The child records with a microphone that writes a short tone for every take.
  rt.setMic(std::make_unique<ToneMicrophone>());
  rt.recordSignals(false);
  const double start = rt.clock().now();
  try {
    cControls::fRegister();
    for (const auto& c : mClasses) cSys::fAddDefinition(c);
    const unsigned seed = seedFor(mOptions.seed, vId);
    rt.seedRandom(seed);
    RandomPlayer child(seed + 1);
    rt.startModule("", vId + "/" + vId, cBase::StartAs_Gosub, &menu, CheckMenu::Signal_End_Module);
    driver.settle();
    play(driver, menu, child, report);
  } catch (const std::exception& e) {
    report.ok = false;
    report.message = e.what();
  }
  if (!report.ok && report.state.empty()) report.state = CheckMenu::activityState();
  if (!report.ok) report.virtualMs = rt.clock().now() - start;
  try {
    rt.stop();
  } catch (const std::exception& e) {
    // The first error is the one to report; one raised while the module ends comes after.
    if (report.ok) {
      report.ok = false;
      report.message = std::string("on ending: ") + e.what();
      report.state = "End";
    }
  }
  return report;
}

void CourseCheck::play(TestDriver& vDriver, CheckMenu& vMenu, RandomPlayer& vChild,
                       Report& vReport) const {
  Runtime& rt = vDriver.runtime();
  const double start = rt.clock().now();
  auto fail = [&](const std::string& vMessage) {
    vReport.ok = false;
    vReport.message = vMessage;
  };
  double resultAt = -1;
  bool leaving = false;
  // Every part must be reached: a learning page goes on only through its "pbPart_<n>".
  std::map<std::string, bool> seen;
  auto finish = [&](bool vStayed) {
    if (const std::string part = unseenPart(seen); !part.empty())
      return fail("the child never saw " + part + ": nothing leads to it");
    vReport.ok = true;
    vReport.stayed = vStayed;
    vReport.virtualMs = resultAt;
  };
  while (true) {
    const double now = rt.clock().now() - start;
    noteParts(seen);
    if (!vMenu.fault().empty()) {
      vReport.state = vMenu.faultState();
      return fail(vMenu.fault());
    }
    // Activities show a message only for a fault that stops them (a video that cannot play).
    if (!rt.message().empty()) return fail("shows the message \"" + rt.message() + "\"");
    if (rt.exitRequested()) return fail("ends the program");
    if (vMenu.ended()) {
      if (!vMenu.result()) return fail("ends without a result");
      const Value& data = vMenu.endData();
      if (!data.isJson() || !data.asJson()["vNext"].asBool())
        return fail("\"pbNextActivity\" hands back no result record with vNext true");
      return finish(false);
    }
    if (vMenu.result()) {
      if (resultAt < 0) {
        resultAt = now;
        const Json& record = *vMenu.result();
        vReport.stars = record["vHasScore"].asNumber() == 1
                            ? static_cast<int>(record["vStars"].asNumber())
                            : -1;
      }
      // The result message plays; then the child asks for the next activity, once.
      if (!leaving) leaving = vChild.clickButton(vDriver, "pbNextActivity");
      if (now - resultAt >= kAfterResultMs) {
        if (leaving) return fail("\"pbNextActivity\" does not end the module");
        // An activity may leave its message without the button; the result is what counts.
        return finish(true);
      }
      vDriver.advance(kPauseMs);
      continue;
    }
    if (now >= mOptions.limitMs) {
      const std::string part = partShown();
      return fail("no result within the time limit" + (part.empty() ? "" : ", on " + part));
    }
    if (vChild.move(vDriver, false))
      vDriver.advance(vChild.between(100, 1500));
    else
      vDriver.advance(kPauseMs);
  }
}

bool CourseCheck::run(const std::vector<std::string>& vIds, std::ostream& vOut) const {
  std::size_t failed = 0;
  for (const std::string& id : vIds) {
    Report r = check(id);
    if (!r.ok) ++failed;
    vOut << r.line() << std::endl;
  }
  vOut << summary(vIds.size(), failed) << "\n";
  return failed == 0;
}

std::string CourseCheck::summary(std::size_t vCount, std::size_t vFailed) {
  return std::to_string(vCount) + (vCount == 1 ? " module: " : " modules: ") +
         std::to_string(vCount - vFailed) + " OK, " + std::to_string(vFailed) + " FAIL";
}
