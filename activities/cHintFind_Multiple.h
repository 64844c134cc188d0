// The find with question cards ("CheckMultiple"): the child chooses which question of a
// card to hear next and answers it on the card's picture.
#pragma once

#include <string>

#include "cOvan_Main.h"

class CardPlayer;

class cHintFind_Multiple : public cOvan_Main {
 public:
  static inline const std::string ClassName = "cHintFind_Multiple";

  explicit cHintFind_Multiple(const ElementPtr& vElement);
  static cObject* fCreate(const ElementPtr& vElement) { return cOvan_Main::fCreate(vElement); }

  using cOvan_Main::pState;
  void pState(const std::string& v) override;

  // The suffix of the card's question being asked, empty between questions.
  const std::string& pCurrQuestion() const;

 private:
  CardPlayer* xCards = nullptr;
};
