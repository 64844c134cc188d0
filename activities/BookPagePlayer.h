// The book part of make-a-book: the title, then one page at a time with the item that belongs
// on it, the page buttons and listen buttons, and the reading of the whole book at the end.
#pragma once

#include <string>
#include <vector>

#include "PartPlayer.h"

class BookPagePlayer : public PartPlayer {
 public:
  using PartPlayer::PartPlayer;

  bool fSetUp() override;
  bool fEnter(const std::string& vState) override;
  Judgement fJudge() override;
  bool fFeedback(const std::string& vState) override;
  bool fDone() override;
  bool fClick(const Handle& vTarget) override;
  bool fSignal(cObject* vTarget, const std::string& vSignal, const Value& vData) override;

 private:
  bool fLastPage() const { return mPageN == static_cast<int>(mPageList.size()) - 1; }
  std::string fSound(const std::string& vRest) const;
  // Items shown; with vOpen those of this page and later can be taken, else none.
  void fShowItems(bool vOpen);
  void fDeselectAudio();
  // Of the items' images only that of page mPageN is shown, lying on "mcDrop".
  void fShowPlacedItem();
  void fTurnTo(int vPage);
  void fGoPage();
  void fPlayBook();
  void fPageDone();
  void fPickUp(const Handle& vHotSpot);
  void fDrop();

  // The drag image being dragged or judged.
  Handle mDrag;
  int mPageN = 0;
  // One flag per page: true once the page is done.
  std::vector<bool> mPageList;
};
