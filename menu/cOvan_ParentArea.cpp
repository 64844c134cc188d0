// The parents' corner: the gate's hold and sum as a state machine, and the page drawn from what
// the store holds for each child (its results as the service last answered them and as played
// since, its activity runs, the time the service last took its list).
#include "cOvan_ParentArea.h"

#include <algorithm>
#include <cstdlib>

#include "ClockWords.h"
#include "Error.h"
#include "PlayLog.h"
#include "SyncStatus.h"
#include "cArray.h"
#include "cConnect.h"
#include "cRadioButton.h"
#include "cScrollView.h"
#include "cString.h"

namespace {

// The sum's terms: small enough for a parent at a glance, beyond a child who cannot add yet.
constexpr int kLowestTerm = 2, kTerms = 8;
constexpr std::size_t kMaxTabs = 3;

Json childResults(std::int32_t vParent, std::int32_t vChild) {
  Json list = cSys::fGetData(cConnect::xTest + "xResult_" + std::to_string(vParent) + "_" +
                             std::to_string(vChild));
  return list.isArray() ? list : Json(Json::Array{});
}

const Json* entryOf(const Json& vResult, const std::string& vGuid) {
  int i = cArray::fFind(vResult.asArray(), "guid", vGuid);
  return i < 0 ? nullptr : &vResult.asArray()[static_cast<std::size_t>(i)];
}

bool scored(const Json& vEntry) {
  const Json& v = vEntry["has_score"];
  return v.isBool() ? v.asBool() : v.asNumber() != 0;
}

}  // namespace

cOvan_ParentArea::cOvan_ParentArea(const ElementPtr& vElement) : cMovieClip(vElement) {
  if (vElement->kind() != ElementKind::Clip)
    throw Error("cOvan_ParentArea: " + vElement->name() + " must be a timeline clip");
  fGate().element()->setVisible(false);
  fArea().element()->setVisible(false);
}

void cOvan_ParentArea::fDtor() {
  cSys::fEndTimer(this, Signal_Held);
  cMovieClip::fDtor();
}

Handle cOvan_ParentArea::fArea() const {
  return fGetChild("mcArea");
}

Handle cOvan_ParentArea::fGate() const {
  return fGetChild("mcGate");
}

// The activity rows live in the scroll view's content once the page has been open.
Handle cOvan_ParentArea::fContent() const {
  auto* area = fArea().as<cMovieClip>();
  auto* view = area ? area->fGetChild("svActivities").as<cScrollView>() : nullptr;
  if (!view) throw Error("cOvan_ParentArea: mcArea needs its scroll view svActivities");
  if (!view->pContent()) view->pContent(area->fGetChild("mcContent"));
  return view->pContent();
}

void cOvan_ParentArea::fSetText(const Handle& vIn, const std::string& vName,
                                const std::string& vText) const {
  auto* box = vIn.as<cSprite>();
  if (!box) throw Error("cOvan_ParentArea: " + vIn.element()->name() + " must be a clip");
  box->fGetChild(vName).element()->setText(vText);
}

std::string cOvan_ParentArea::pQuestion() const {
  return std::to_string(xA) + " + " + std::to_string(xB) + " = ?";
}

void cOvan_ParentArea::fFollow(bool vShown, std::int32_t vParent, const Json& vChildList,
                               std::int32_t vChild,
                               const std::vector<std::vector<std::string>>& vUnits) {
  xParent = vParent;
  xChildList = vChildList.isArray() ? vChildList : Json(Json::Array{});
  xChild = vChild;
  xUnits = vUnits;
  pVisible(vShown);
  if (!vShown) {
    if (xState != State_Closed) pState(State_Closed);
    return;
  }
  fShowMark();
  if (xState == State_Open) fShowChild(std::min(xShownChild, xChildList.size()));
}

// ---- the gate ----

void cOvan_ParentArea::pState(const std::string& v) {
  xState = v;
  cSys::fEndTimer(this, Signal_Held);
  if (v == State_Closed) {
    fGate().element()->setVisible(false);
    fArea().element()->setVisible(false);
    xTyped.clear();
  } else if (v == State_Holding) {
    cSys::fStartTimer(this, Signal_Held, HoldMs);
  } else if (v == State_Gate) {
    fAskSum();
    fGate().element()->setVisible(true);
  } else if (v == State_Open) {
    fGate().element()->setVisible(false);
    fArea().element()->setVisible(true);
    std::size_t shown = 0;
    for (std::size_t i = 0; i < xChildList.size(); ++i)
      if (xChildList.asArray()[i]["id"].asNumber(0) == xChild) shown = i;
    fShowChild(shown);
  }
}

void cOvan_ParentArea::fAskSum() {
  xA = kLowestTerm + std::min(kTerms - 1, static_cast<int>(cSys::fRandom() * kTerms));
  xB = kLowestTerm + std::min(kTerms - 1, static_cast<int>(cSys::fRandom() * kTerms));
  xTyped.clear();
  fSetText(fGate(), "tfSum", pQuestion());
  fSetText(fGate(), "tfAnswer", "");
}

void cOvan_ParentArea::fPressKey(const std::string& vKey) {
  if (vKey.size() == 1 && vKey[0] >= '0' && vKey[0] <= '9') {
    // The sum has two digits at most; a third key is one too many, not a longer answer.
    if (xTyped.size() < 2) xTyped += vKey;
  } else if (vKey == "Backspace") {
    if (!xTyped.empty()) xTyped.pop_back();
  } else if (vKey == "Enter") {
    pState(xTyped == std::to_string(xA + xB) ? State_Open : State_Closed);
    return;
  }
  fSetText(fGate(), "tfAnswer", xTyped);
}

bool cOvan_ParentArea::fOnSignal(cObject* vTarget, const std::string& vSignal, const Value& vData) {
  if (vSignal == Signal_Held) {
    if (xState == State_Holding) pState(State_Gate);
    return false;
  }
  Handle target(vTarget);
  const std::string name = target ? target.element()->name() : "";
  const bool onButton = name == "pbParents";
  if (vSignal == Signal_MouseDown && onButton) {
    if (xState == State_Closed) pState(State_Holding);
    return false;
  }
  if ((vSignal == Signal_MouseUp || vSignal == Signal_MouseOut) && onButton) {
    if (xState == State_Holding) pState(State_Closed);
    return false;
  }
  if (vSignal != Signal_Click) return cMovieClip::fOnSignal(vTarget, vSignal, vData);
  // Every click inside the corner ends here: a tap on the button does nothing, and nothing of
  // the gate or the page reaches the map below.
  if (xState == State_Gate && cString::fIsPrefix(name, "pbKey_")) {
    fPressKey(cString::fSuffix(name));
  } else if (name == "pbClose") {
    pState(State_Closed);
  } else if (xState == State_Open && cString::fIsPrefix(name, "rbChild_")) {
    const std::string i = cString::fSuffix(name);
    if (i.size() == 1 && i[0] >= '0' && i[0] <= '9')
      fShowChild(static_cast<std::size_t>(i[0] - '0'));
  }
  return false;
}

// ---- the map's mark and the page ----

void cOvan_ParentArea::fShowMark() {
  auto* mark = fGetChild("mcSyncMark").as<cMovieClip>();
  if (!mark) throw Error("cOvan_ParentArea: mcSyncMark must be a clip");
  const int waiting = SyncStatus::fWaiting(xParent, xChildList);
  mark->fStop(waiting == 0 ? 1 : 2);
  mark->fGetChild("tfSyncCount")
      .element()
      ->setText(waiting == 0   ? ""
                : waiting > 99 ? "99+"
                               : std::to_string(waiting));
}

void cOvan_ParentArea::fShowChild(std::size_t vIndex) {
  auto* area = fArea().as<cMovieClip>();
  if (!area) throw Error("cOvan_ParentArea: mcArea must be a clip");
  const std::size_t count = std::min(xChildList.size(), kMaxTabs);
  xShownChild = vIndex < count ? vIndex : 0;
  for (std::size_t i = 0; i < kMaxTabs; ++i) {
    auto* tab = area->fGetChild("rbChild_" + std::to_string(i)).as<cRadioButton>();
    if (!tab)
      throw Error("cOvan_ParentArea: rbChild_" + std::to_string(i) + " must be a radio button");
    tab->pVisible(i < count);
    if (i >= count) continue;
    tab->pText(cString::fTruncate(xChildList.asArray()[i]["full_name"].asString(), NameChars));
    if (i == xShownChild) tab->pSelected(true);
  }
  const bool none = count == 0;
  const std::int32_t child =
      none ? 0 : static_cast<std::int32_t>(xChildList.asArray()[xShownChild]["id"].asNumber(0));
  const Json result = none ? Json(Json::Array{}) : childResults(xParent, child);
  const std::int64_t now = ClockWords::fNow();

  // The last play is the later of this device's last run and the newest result, which may come
  // from another device through the service.
  std::int64_t last = none ? 0 : PlayLog::fLastPlayed(xParent, child);
  for (const auto& e : result.asArray())
    last = std::max(last, ClockWords::fFromStamp(e["timestamp"].asString()));
  const double week = none ? 0 : PlayLog::fWeekMs(xParent, child, now);
  std::size_t total = 0, done = 0;
  for (const auto& unit : xUnits)
    for (const auto& id : unit) {
      ++total;
      if (entryOf(result, id)) ++done;
    }
  area->fGetChild("tfLastPlayed")
      .element()
      ->setText("Last played: " + (last > 0 ? ClockWords::fWhen(last, now) : "not yet"));
  area->fGetChild("tfWeek").element()->setText(
      "This week: " + (week > 0 ? ClockWords::fDuration(week) : "not played"));
  area->fGetChild("tfDone").element()->setText("Activities done: " + std::to_string(done) + " of " +
                                               std::to_string(total));
  area->fGetChild("tfSync").element()->setText(none ? "" : SyncStatus::fWords(xParent, child, now));
  fShowUnits(result);
  fShowActivities(result);
}

// The small map: a cell per unit, grey before its first activity, yellow on the way, green when
// every activity has a result; the unit's stars beside its number.
void cOvan_ParentArea::fShowUnits(const Json& vResult) {
  auto* area = fArea().as<cMovieClip>();
  for (const Handle& h : area->fGetChildList("mcUnit_")) {
    auto* cell = h.as<cMovieClip>();
    if (!cell) continue;
    const std::string suffix = cString::fSuffix(cell->pName());
    const std::size_t u = static_cast<std::size_t>(std::atoi(suffix.c_str()));
    cell->pVisible(u >= 1 && u <= xUnits.size());
    if (!cell->pVisible()) continue;
    std::size_t done = 0;
    int stars = 0;
    for (const auto& id : xUnits[u - 1])
      if (const Json* e = entryOf(vResult, id)) {
        ++done;
        if (scored(*e)) stars += static_cast<int>((*e)["star"].asNumber(0));
      }
    cell->fStop(done == 0 ? 1 : done == xUnits[u - 1].size() ? 3 : 2);
    cell->fGetChild("tfStars").element()->setText(done == 0 ? "" : "★ " + std::to_string(stars));
  }
}

// The rows of activities: its stars (or a tick for one without a score) for one done, a ring for
// one not yet played.
void cOvan_ParentArea::fShowActivities(const Json& vResult) {
  auto* content = fContent().as<cSprite>();
  if (!content) throw Error("cOvan_ParentArea: mcContent must be a clip");
  for (const auto& unit : xUnits)
    for (const auto& id : unit) {
      auto* mark = content->fGetChild("mcAct_" + id, false).as<cMovieClip>();
      if (!mark) continue;
      const Json* e = entryOf(vResult, id);
      int frame = 6;
      if (e)
        frame = scored(*e) ? 1 + std::clamp(static_cast<int>((*e)["star"].asNumber(0)), 0, 3) : 5;
      mark->fStop(frame);
    }
}
