// The steps of scripted runs, on the runtime's own input calls.
#include "ScriptRunner.h"

#include <fstream>
#include <functional>
#include <sstream>

#include "Error.h"
#include "Runtime.h"
#include "Stateful.h"
#include "cObject.h"

namespace {

// Plays a script line by line against the running program. run() cuts the text into lines and
// hands them to step(), which splits a line into words and turns the first into pointer or key
// calls on the Runtime, a wait, a check or a screenshot. The script lets time pass through mWait,
// so that the program can react between inputs. Failures travel as exceptions up to run(), which
// adds the script's name and line and ends the run.
constexpr double kDefaultTimeout = 30000;
constexpr double kPollMs = 50;

// One hidden ancestor hides the node, so the whole parent chain is checked before onStage(). Null
// gives false.
bool shown(const Node* vNode) {
  for (const Node* n = vNode; n; n = n->parentNode())
    if (!n->visible()) return false;
  return vNode && vNode->onStage();
}

// Looks through the direct children before going deeper, so a near match wins over one inside an
// earlier sibling. Hidden children are searched too, but nothing below them can pass shown().
std::shared_ptr<Node> below(const std::shared_ptr<Node>& vFrom, const std::string& vName) {
  for (const auto& c : vFrom->children())
    if (c->name() == vName && shown(c.get())) return c;
  for (const auto& c : vFrom->children())
    if (auto hit = below(c, vName)) return hit;
  return nullptr;
}

// Where a click on vNode lands: the middle of its box, or for a text that is read, not typed
// into, the middle of its first character, since a clickable text answers only on its words.
Point center(const Node& vNode) {
  if (vNode.kind() == ElementKind::Text && !vNode.editable() && vNode.textLength() > 0) {
    if (auto c = vNode.charBoundaries(0))
      return vNode.localToGlobal({c->x + c->width / 2, c->y + c->height / 2});
  }
  Rect r = vNode.boundsIn(nullptr);
  return {r.x + r.width / 2, r.y + r.height / 2};
}

// The words of a line; a word in double quotes may hold spaces.
std::vector<std::string> words(const std::string& vLine) {
  std::vector<std::string> out;
  std::size_t i = 0;
  while (i < vLine.size()) {
    while (i < vLine.size() && vLine[i] == ' ') ++i;
    if (i >= vLine.size()) break;
    std::string w;
    // A quote counts only at the start of a word: ab"c d" gives ab"c and d". The closing quote
    // ends the word even when no space follows.
    if (vLine[i] == '"') {
      std::size_t end = vLine.find('"', i + 1);
      if (end == std::string::npos) throw Error("a quote is not closed");
      w = vLine.substr(i + 1, end - i - 1);
      i = end + 1;
    } else {
      std::size_t end = vLine.find(' ', i);
      if (end == std::string::npos) end = vLine.size();
      w = vLine.substr(i, end - i);
      i = end;
    }
    out.push_back(w);
  }
  return out;
}

// A number of at least 0, or an error that says what vText should have been.
double amount(const std::string& vText, const std::string& vWhat) {
  try {
    std::size_t used = 0;
    double v = std::stod(vText, &used);
    // stod stops at the first character it can't read, so 12x fails because used is 2 of 3. NaN
    // fails v >= 0, and whatever stod throws ends in the same error below.
    if (used == vText.size() && v >= 0) return v;
  } catch (const std::exception&) {
  }
  throw Error("\"" + vText + "\" is no " + vWhat);
}

double milliseconds(const std::string& vText) {
  return amount(vText, "time in milliseconds");
}

}  // namespace

// Narrows the search name by name, starting below the stage root. The first hit for a name is
// final: if the next name isn't found below it, the result is null, without trying another element
// of the same name.
std::shared_ptr<Node> ScriptRunner::find(const std::string& vPath) {
  Node* root = Runtime::get().stageRoot();
  if (!root) return nullptr;
  auto at = std::static_pointer_cast<Node>(root->shared_from_this());
  std::stringstream names(vPath);
  std::string name;
  while (std::getline(names, name, '/')) {
    at = below(at, name);
    if (!at) return nullptr;
  }
  return at;
}

// A node that isn't visible ends the walk there, which skips its whole subtree. The match is a
// case-sensitive substring within a single text element.
bool ScriptRunner::showsText(const std::string& vText) {
  std::function<bool(const Node&)> walk = [&](const Node& n) {
    if (!n.visible()) return false;
    if (n.kind() == ElementKind::Text && n.text().find(vText) != std::string::npos) return true;
    for (const auto& c : n.children())
      if (walk(*c)) return true;
    return false;
  };
  Node* root = Runtime::get().stageRoot();
  return root && walk(*root);
}

std::vector<std::string> ScriptRunner::states() {
  std::vector<std::string> out;
  for (cObject* c : Runtime::get().controllers())
    if (auto* s = dynamic_cast<const Stateful*>(c)) out.push_back(s->fStateName());
  return out;
}

void ScriptRunner::runFile(const std::string& vPath) {
  std::ifstream in(vPath);
  if (!in) throw Error("script " + vPath + ": cannot be read");
  std::ostringstream text;
  text << in.rdbuf();
  run(text.str(), vPath);
}

void ScriptRunner::run(const std::string& vText, const std::string& vName) {
  std::stringstream lines(vText);
  std::string line;
  // n also counts blank lines and # comments, so an error gives the line number an editor shows.
  for (int n = 1; std::getline(lines, line); ++n) {
    // getline leaves the \r of Windows line ends, which would otherwise stick to the last word.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    auto first = line.find_first_not_of(' ');
    if (first == std::string::npos || line[first] == '#') continue;
    try {
      step(line.substr(first));
    } catch (const std::exception& e) {
      throw Error("script " + vName + " line " + std::to_string(n) + ": " + e.what());
    }
  }
}

std::shared_ptr<Node> ScriptRunner::need(const std::string& vPath) {
  auto n = find(vPath);
  if (!n) throw Error("no element " + vPath + " on the screen");
  return n;
}

// Checks before it first waits, so a condition that already holds costs no time. waited adds up
// the requested steps and reads no clock: with vMs 120 the check runs at 0, 50, 100 and 150, then
// the wait gives up.
bool ScriptRunner::waitFor(const std::function<bool()>& vCheck, double vMs) {
  for (double waited = 0; !vCheck(); waited += kPollMs) {
    if (waited >= vMs) return false;
    mWait(kPollMs);
  }
  return true;
}

void ScriptRunner::step(const std::string& vLine) {
  auto w = words(vLine);
  const std::string& verb = w[0];
  auto arg = [&](std::size_t i) -> const std::string& {
    if (i >= w.size()) throw Error(verb + " needs more words");
    return w[i];
  };
  Runtime& rt = Runtime::get();
  if (verb == "click") {
    Point p = center(*need(arg(1)));
    rt.pointerDown(p);
    rt.pointerUp(p);
    mWait(0);
  } else if (verb == "drag" || verb == "hold") {
    Point from = center(*need(arg(1))), to = center(*need(arg(2)));
    if (verb == "hold" && w.size() > 3) {
      // Part of the way only: the item is seen between its place and the target.
      const double share = amount(w[3], "share in percent") / 100;
      // With a share of 25, a way from x 100 to x 300 ends at 100 + 200 * 0.25 = 150.
      to = {from.x + (to.x - from.x) * share, from.y + (to.y - from.y) * share};
    }
    rt.pointerDown(from);
    for (int i = 1; i <= 10; ++i) {
      rt.pointerMove({from.x + (to.x - from.x) * i / 10, from.y + (to.y - from.y) * i / 10});
      mWait(20);
    }
    // "hold" keeps the pointer pressed over the target, so that the drag can be seen in flight.
    if (verb == "drag") rt.pointerUp(to);
    mWait(0);
  } else if (verb == "release") {
    rt.pointerUp(cSys::pMousePos());
    mWait(0);
  } else if (verb == "type") {
    const std::string& text = arg(1);
    for (std::size_t i = 0; i < text.size();) {
      auto c = static_cast<unsigned char>(text[i]);
      // The lead byte of a UTF-8 character tells its length, so é (C3 A9) is typed as one key, not
      // two.
      std::size_t len = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
      std::string ch = text.substr(i, len);
      rt.keyDown(ch, ch);
      rt.keyUp(ch);
      i += len;
    }
    mWait(0);
  } else if (verb == "key") {
    rt.keyDown(arg(1), "");
    rt.keyUp(arg(1));
    mWait(0);
  } else if (verb == "wait") {
    mWait(milliseconds(arg(1)));
  } else if (verb == "wait-for") {
    const std::string& what = arg(1);
    const std::string& name = arg(2);
    double limit = w.size() > 3 ? milliseconds(w[3]) : kDefaultTimeout;
    std::function<bool()> check;
    if (what == "state") {
      // The checks hold what and name by reference, which works because they are called only
      // within this step, while w lives.
      check = [&] {
        for (const auto& s : states())
          if (s == name) return true;
        return false;
      };
    } else if (what == "element") {
      check = [&] { return find(name) != nullptr; };
    } else if (what == "text") {
      check = [&] { return showsText(name); };
    } else {
      throw Error("wait-for takes state, element or text, not \"" + what + "\"");
    }
    if (!waitFor(check, limit)) {
      std::string now;
      for (const auto& s : states()) now += (now.empty() ? "" : ", ") + s;
      throw Error("waited " + std::to_string(static_cast<long>(limit)) + " ms for " + what + " " +
                  name + (what == "state" ? " (states now: " + now + ")" : ""));
    }
  } else if (verb == "screenshot") {
    mScreenshot(arg(1));
    mShots.push_back(arg(1));
  } else if (verb == "expect") {
    const std::string& what = arg(1);
    const std::string& name = arg(2);
    if (what == "text") {
      if (!showsText(name)) throw Error("no text \"" + name + "\" on the screen");
    } else if (what == "element") {
      // need() throws when the element is missing. Unlike wait-for, expect looks just once.
      need(name);
    } else {
      throw Error("expect takes text or element, not \"" + what + "\"");
    }
  } else {
    throw Error("unknown step \"" + verb + "\"");
  }
}
