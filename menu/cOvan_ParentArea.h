// The parents' corner of the menu ("mcParents"): the button that opens only to a press held for
// two seconds and a sum typed on its keypad, the sync mark beside it, and the page that tells
// each child's progress, play time and what waits to be sent.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Handle.h"
#include "Json.h"
#include "cMovieClip.h"

class cOvan_ParentArea : public cMovieClip {
 public:
  static inline const std::string Name = "mcParents";

  // Closed: the button alone; Holding: pressed, the hold not yet long enough; Gate: the sum is
  // asked; Open: the page is shown.
  static inline const std::string State_Closed = "Closed";
  static inline const std::string State_Holding = "Holding";
  static inline const std::string State_Gate = "Gate";
  static inline const std::string State_Open = "Open";
  static inline const std::string Signal_Held = "Held";

  static constexpr double HoldMs = 2000;
  // Names longer than this end in "..." on a child's tab.
  static constexpr int NameChars = 14;

  explicit cOvan_ParentArea(const ElementPtr& vElement);
  void fDtor() override;

  // The menu shows the corner with the map and hides it with the map; the family and the
  // course it tells about: the parent's children and the activities of each unit.
  void fFollow(bool vShown, std::int32_t vParent, const Json& vChildList, std::int32_t vChild,
               const std::vector<std::vector<std::string>>& vUnits);

  const std::string& pState() const { return xState; }
  // The sum the gate asks, while it asks one: "7 + 5 = ?".
  std::string pQuestion() const;

  bool fOnSignal(cObject* vTarget, const std::string& vSignal, const Value& vData) override;

 private:
  void pState(const std::string& v);
  void fAskSum();
  void fPressKey(const std::string& vKey);
  void fShowChild(std::size_t vIndex);
  void fShowMark();
  void fShowUnits(const Json& vResult);
  void fShowActivities(const Json& vResult);
  Handle fArea() const;
  Handle fGate() const;
  Handle fContent() const;
  void fSetText(const Handle& vIn, const std::string& vName, const std::string& vText) const;

  std::string xState = State_Closed;
  int xA = 0, xB = 0;
  std::string xTyped;
  std::int32_t xParent = 0;
  std::int32_t xChild = 0;
  Json xChildList;
  std::vector<std::vector<std::string>> xUnits;
  std::size_t xShownChild = 0;
};
