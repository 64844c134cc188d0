// What the random child sees and does: the screen is read afresh before every move, so that it
// only ever presses what a child could press at that moment.
#include "RandomPlayer.h"

#include <functional>

#include "Node.h"
#include "Runtime.h"
#include "TestDriver.h"
#include "cButton.h"
#include "cDisplayObject.h"
#include "cHotSpot.h"
#include "cString.h"

namespace {

Point center(const Node& vNode) {
  Rect r = vNode.boundsIn(nullptr);
  return {r.x + r.width / 2, r.y + r.height / 2};
}

// Whether a press at the centre of vNode reaches it: on the stage, and not covered by another
// element or shut off by a disabled container above it.
bool takesInput(const Node& vNode) {
  Point p = center(vNode);
  StageInfo stage = cSys::pStage();
  if (p.x < 0 || p.y < 0 || p.x >= stage.width || p.y >= stage.height) return false;
  auto hit = Runtime::get().pick(p);
  return hit && vNode.contains(hit.get());
}

// The point a drop aims at: the target's hit area when it has one.
Point dropPoint(const Node& vTarget) {
  for (const auto& c : vTarget.children())
    if (c->name() == "mcHitArea") return center(*c);
  return center(vTarget);
}

// Whether vNode lies inside one of the activity's parts.
bool inPart(const Node& vNode) {
  for (const Element* e = vNode.parent(); e; e = e->parent())
    if (cString::fIsPrefix(e->name(), "mcPart_")) return true;
  return false;
}

// "pbBack" of a part goes back to the part's main scene; anywhere else it leaves the module.
bool leaves(const Node& vNode) {
  const std::string& name = vNode.name();
  if (name == "pbBack") return !inPart(vNode);
  return name == "pbQuit" || name == "pbRepeat" || name == "cbMenu" || name == "pbClose";
}

}  // namespace

RandomPlayer::Screen RandomPlayer::look(bool vMayLeave) const {
  Screen s;
  std::function<void(const std::shared_ptr<Node>&)> walk = [&](const std::shared_ptr<Node>& n) {
    if (!n->visible()) return;
    const std::string& name = n->name();
    if (cString::fIsPrefix(name, "mcDrop") || cString::fIsPrefix(name, "hsTarget"))
      s.targets.push_back(n);
    if (n->kind() == ElementKind::Text && n->editable() && takesInput(*n)) s.fields.push_back(n);
    // A scene pauses and plays on at a tap anywhere on it.
    if (name == "mcAnimation" && n->kind() == ElementKind::Clip && takesInput(*n))
      s.scenes.push_back(n);
    // An option card that waits to be dragged (the rhyme match's "mcOption_<A>_<g>").
    if (auto* card = dynamic_cast<cDisplayObject*>(n->wrapper);
        card && !dynamic_cast<cButton*>(card) && cString::fIsPrefix(name, "mcOption") &&
        card->pEnabled() && takesInput(*n))
      s.hotSpots.push_back(n);
    auto* button = dynamic_cast<cButton*>(n->wrapper);
    if (button && button->pEnabled() && !leaves(*n) && (vMayLeave || name != "pbNextActivity") &&
        takesInput(*n)) {
      if (name == "pbInput_Enter")
        s.enter = n;
      else if (cString::fIsPrefix(name, "pbInput_") && name != "pbInput_Clear")
        s.keys.push_back(n);
      else
        s.buttons.push_back(n);
      if (dynamic_cast<cHotSpot*>(button)) s.hotSpots.push_back(n);
    }
    for (const auto& c : n->children()) walk(c);
  };
  if (Node* root = Runtime::get().stageRoot())
    walk(std::static_pointer_cast<Node>(root->shared_from_this()));
  return s;
}

bool RandomPlayer::move(TestDriver& vDriver, bool vMayLeave) {
  Screen s = look(vMayLeave);
  // One choice per button, per scene, per hot spot that can be dragged, per text field, and
  // the keypad.
  const std::size_t drags = s.targets.empty() ? 0 : s.hotSpots.size();
  const std::size_t keypad = s.keys.empty() ? 0 : 1;
  const std::size_t total = s.buttons.size() + s.scenes.size() + drags + keypad + s.fields.size();
  if (total == 0) return false;
  auto choice = static_cast<std::size_t>(between(0, static_cast<int>(total) - 1));
  if (choice < s.buttons.size()) {
    vDriver.click(center(*s.buttons[choice]));
    return true;
  }
  choice -= s.buttons.size();
  if (choice < s.scenes.size()) {
    vDriver.click(center(*s.scenes[choice]));
    return true;
  }
  choice -= s.scenes.size();
  if (choice < drags) {
    drag(vDriver, *s.hotSpots[choice], *pick(s.targets));
    return true;
  }
  choice -= drags;
  if (choice < keypad) {
    typeOnKeypad(vDriver, s);
    return true;
  }
  typeIntoField(vDriver, *s.fields[choice - keypad]);
  return true;
}

bool RandomPlayer::clickButton(TestDriver& vDriver, const std::string& vName) {
  for (const auto& b : look(true).buttons) {
    if (b->name() != vName) continue;
    vDriver.click(center(*b));
    return true;
  }
  return false;
}

void RandomPlayer::drag(TestDriver& vDriver, const Node& vFrom, const Node& vTo) {
  constexpr int kSteps = 8;
  constexpr double kStepMs = 20;
  const Point from = center(vFrom), to = dropPoint(vTo);
  vDriver.press(from);
  for (int i = 1; i <= kSteps; ++i) {
    vDriver.moveTo({from.x + (to.x - from.x) * i / kSteps, from.y + (to.y - from.y) * i / kSteps});
    vDriver.advance(kStepMs);
  }
  vDriver.release(to);
}

void RandomPlayer::typeOnKeypad(TestDriver& vDriver, const Screen& vScreen) {
  // A few keys, each pressed on the keypad as it stands after the one before, then Enter.
  const int count = between(1, 4);
  Screen now = vScreen;
  for (int i = 0; i < count && !now.keys.empty(); ++i) {
    vDriver.click(center(*pick(now.keys)));
    vDriver.advance(between(100, 600));
    now = look(false);
  }
  if (now.enter) vDriver.click(center(*now.enter));
}

void RandomPlayer::typeIntoField(TestDriver& vDriver, const Node& vField) {
  vDriver.click(center(vField));
  std::string text;
  for (int i = between(1, 6); i > 0; --i) text += static_cast<char>('a' + between(0, 25));
  vDriver.type(text);
}
