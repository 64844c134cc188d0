// A test wrapper: wraps elements whose names begin with "w" (and the module roots it is given),
// logs what it hears, and hands signals on unless told to stop them.
#pragma once

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "cObject.h"
#include "cSys.h"

class Probe : public cObject {
 public:
  static inline const std::string ClassName = "Probe";
  static inline std::vector<std::string> log;
  static inline std::set<std::string> stoppers;  // names of wrappers that return false

  static inline Definition cursorSeen;  // the arrow cursor as the last wrapper built saw it

  explicit Probe(const ElementPtr& vElement) : mPeer(vElement) {
    cSys::fAddObject(this, vElement);
    cursorSeen = cSys::fGetDefinition("UI_CursorArrow");
    for (int i = 0; i < vElement->numChildren(); ++i) cSys::fCreate(vElement->childAt(i));
  }
  static cObject* fCreate(const ElementPtr& vElement) {
    return vElement->name().rfind("w", 0) == 0 ? new Probe(vElement) : nullptr;
  }
  void fDtor() override {
    for (int i = mPeer->numChildren() - 1; i >= 0; --i)
      if (cObject* w = cSys::fGetObject(mPeer->childAt(i).get())) w->fDtor();
    log.push_back("dtor " + name());
    cSys::fRemoveObject(this, mPeer);
  }
  bool fOnSignal(cObject* vTarget, const std::string& vSignal, const Value& vData) override {
    auto* t = dynamic_cast<Probe*>(vTarget);
    log.push_back(name() + " " + vSignal + (t && t != this ? " from " + t->name() : "") +
                  (vData.isText() ? " " + vData.asText() : ""));
    if (onSignal) onSignal(vSignal, vData);
    return !stoppers.count(name());
  }
  bool fSetNumber(const std::string& vProperty, double vValue) override {
    if (vProperty != "pX") return false;
    mPeer->setX(vValue);
    return true;
  }
  std::string name() const { return mPeer->name(); }
  const ElementPtr& peer() const { return mPeer; }

  std::function<void(const std::string&, const Value&)> onSignal;

 private:
  ElementPtr mPeer;
};
