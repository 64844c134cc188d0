// Make-a-book's pages: item k belongs on page k; a right drop leaves its picture lying on the
// page and reveals the page's picture; the finished book is read page by page.
#include "BookPagePlayer.h"

#include <charconv>

#include "DragAndDrop.h"
#include "Error.h"
#include "Scene.h"
#include "cMakeBook.h"
#include "cString.h"

namespace {

using M = cMakeBook;

// The page an item belongs on: its key, which must be a page number.
int pageOf(const Handle& vItem) {
  const std::string key = Scene::fSuffix(vItem);
  int page = -1;
  auto [end, ec] = std::from_chars(key.data(), key.data() + key.size(), page);
  // The whole suffix has to be a number: "12" gives 12, while "", "3a", "-1" and a value too large
  // for int all throw. Checking end is what catches "3a", which from_chars would read as 3.
  if (key.empty() || ec != std::errc() || end != key.data() + key.size() || page < 0)
    throw Error("cMakeBook " + vItem.element()->name() + ": the item's key is no page number");
  return page;
}

cMovieClip& clipOf(const Handle& vElement) {
  auto* clip = vElement.as<cMovieClip>();
  if (!clip) throw Error("cMakeBook " + vElement.element()->name() + " is not a timeline clip");
  return *clip;
}

}  // namespace

// Part number 2 with "Audio_0" gives "Drag_2_Audio_0.mp3", so each part has its own set of sounds.
std::string BookPagePlayer::fSound(const std::string& vRest) const {
  return "Drag_" + std::to_string(mPartN) + "_" + vRest + ".mp3";
}

bool BookPagePlayer::fSetUp() {
  cMovieClip& part = mActivity.fPartClip();
  // The page numbers are thrown away here; the call is made so that a bad key stops the part at
  // set-up and not in the middle of play.
  for (const auto& item : mActivity.fPartChildren("hsOption")) pageOf(item);
  cMovieClip& book = clipOf(part.fGetChild("mcBook"));
  book.fStop("Title");
  clipOf(part.fGetChild("mcPageNumber")).fStop(1);
  // Pages are counted by labels without a gap: Page_0, Page_1 and Page_3 make a book of 2 pages.
  int pages = 0;
  while (book.fHasLabel("Page_" + std::to_string(pages))) ++pages;
  if (pages == 0)
    throw Error("cMakeBook.GoPart " + mPart.element()->name() + " mcBook has no page Page_0");
  // Each page's item image and picture must be there before the child starts.
  for (int i = 0; i < pages; ++i) {
    part.fGetChild("mcDrag_" + std::to_string(i));
    part.fGetChild("mcPicture_" + std::to_string(i));
  }
  part.fGetChild("mcDrop");
  mDrag = {};
  mPageN = 0;
  mPageList.assign(static_cast<std::size_t>(pages), false);
  // Has to follow the reset of mPageN, which fShowItems compares with: at page 0 it opens every
  // item.
  fShowItems(true);
  fDeselectAudio();
  Scene::fShowAll(mActivity.fPartChildren("mcDrag"), false);
  Scene::fShowAll(mActivity.fPartChildren("mcPicture"), false);
  Scene::fShow(part.fGetChild("pbPrev"), false);
  Scene::fShow(part.fGetChild("pbNext"), false);
  cSys::fDispatch(&mActivity, M::Signal_Done);
  return true;
}

void BookPagePlayer::fShowItems(bool vOpen) {
  for (const auto& item : mActivity.fPartChildren("hsOption")) {
    Scene::fShow(item, true);
    // On page 2 the items 0 and 1 stay visible but disabled, while 2, 3 and later ones can be
    // taken. A later item can therefore be dropped wrongly; an earlier one is already used.
    Scene::fEnable(item, vOpen && pageOf(item) >= mPageN);
  }
}

void BookPagePlayer::fDeselectAudio() {
  for (const auto& button : mActivity.fPartChildren("rbAudio")) Scene::fSelect(button, false);
}

void BookPagePlayer::fShowPlacedItem() {
  Scene::fShowAll(mActivity.fPartChildren("mcDrag"), false);
  Handle item = mActivity.fPartClip().fGetChild("mcDrag_" + std::to_string(mPageN));
  const ElementPtr target = mActivity.fPartClip().fGetChild("mcDrop").element();
  Element* parent = item.element()->parent();
  // mcDrop and the drag image may have different parents, so the origin of mcDrop goes through
  // global coordinates into those of the image's parent. Without a parent the global point is used
  // as it is.
  const Point global = target->localToGlobal({0, 0});
  const Point at = parent ? parent->globalToLocal(global) : global;
  item.element()->setX(at.x);
  item.element()->setY(at.y);
  Scene::fShow(item, true);
}

void BookPagePlayer::fTurnTo(int vPage) {
  clipOf(mActivity.fPartClip().fGetChild("mcBook")).fStop("Page_" + std::to_string(vPage));
  // Frame 1 of the page number belongs to the title, set in fSetUp, so page 0 is frame 2 and page
  // 3 is frame 5.
  clipOf(mActivity.fPartClip().fGetChild("mcPageNumber")).fStop(vPage + 2);
}

// Takes only the states that the book adds or plays in its own way; false leaves the others to the
// caller. The title stays up during StartPart, as the first page is turned to in GoPage.
bool BookPagePlayer::fEnter(const std::string& vState) {
  if (vState == M::State_StartPart) {
    // The instructions in place of a start message.
    mActivity.pEnabled(false);
    cSys::fStartSound(&mActivity, M::Signal_Done, fSound("Instructions"));
  } else if (vState == M::State_GoPage) {
    fGoPage();
  } else if (vState == M::State_PlayBook) {
    fPlayBook();
  } else {
    return false;
  }
  return true;
}

void BookPagePlayer::fGoPage() {
  const bool done = mPageList.at(static_cast<std::size_t>(mPageN));
  // A done page keeps its item on the page and takes no other; an open one takes the items of
  // its own and later pages.
  fShowItems(!done);
  fDeselectAudio();
  if (done)
    fShowPlacedItem();
  else
    Scene::fShowAll(mActivity.fPartChildren("mcDrag"), false);
  fTurnTo(mPageN);
  Scene::fShow(mActivity.fPartClip().fGetChild("pbPrev"), mPageN > 0);
  // The next button appears only on a done page. Pages are therefore finished in order, and once
  // the last one is done the whole book is.
  Scene::fShow(mActivity.fPartClip().fGetChild("pbNext"), done && !fLastPage());
  cSys::fDispatch(&mActivity, M::Signal_Done);
}

// Reads one page. The sound's Done brings fDone, which raises mPageN and enters PlayBook again, so
// a book of 3 pages passes here with 0, 1 and 2. The page buttons are hidden because a click on
// them would change mPageN during the reading.
void BookPagePlayer::fPlayBook() {
  mActivity.pEnabled(false);
  fShowItems(false);
  fDeselectAudio();
  fShowPlacedItem();
  fTurnTo(mPageN);
  Scene::fShow(mActivity.fPartClip().fGetChild("pbPrev"), false);
  Scene::fShow(mActivity.fPartClip().fGetChild("pbNext"), false);
  cSys::fStartSound(&mActivity, M::Signal_Done, fSound("Audio_" + std::to_string(mPageN)));
}

// Leaves the verdict in mCorrect and returns Undecided; the Done sent here makes fDone choose
// between Correct and Wrong. On a right drop the item snaps to its place and the page's picture
// appears, which then stays until the part is set up again.
PartPlayer::Judgement BookPagePlayer::fJudge() {
  fDeselectAudio();
  mCorrect = pageOf(mDrag) == mPageN;
  if (mCorrect) {
    fShowPlacedItem();
    mActivity.fShowPartChild("mcPicture_" + std::to_string(mPageN), true);
  }
  // Let go only after pageOf has read it. From here on, Drag and Drop signals are no longer taken
  // by fSignal.
  mDrag = {};
  // Tries are neither counted nor limited, and nothing is scored: the player goes on itself.
  cSys::fDispatch(&mActivity, M::Signal_Done);
  return Judgement::Undecided;
}

bool BookPagePlayer::fFeedback(const std::string& vState) {
  if (vState == M::State_Correct)
    cSys::fStartSound(&mActivity, M::Signal_Done,
                      {"FB_Correct.mp3", fSound("Audio_" + std::to_string(mPageN))});
  else if (vState == M::State_Wrong)
    cSys::fStartSound(&mActivity, M::Signal_Done, "FB_Wrong.mp3");
  else
    return false;
  return true;
}

// Done means something different in each state, so the branch is picked by mState. States not
// listed, GoPage among them, return false and are left to the caller.
bool BookPagePlayer::fDone() {
  if (mState == M::State_StartPart) {
    mActivity.pState(M::State_GoPage);
  } else if (mState == M::State_Evaluate) {
    mActivity.pState(mCorrect ? M::State_Correct : M::State_Wrong);
  } else if (mState == M::State_Correct) {
    fPageDone();
  } else if (mState == M::State_Wrong) {
    // A wrong item's hot spot is opened again and its image hidden, so the child can try any item
    // of this page or a later one without limit.
    fShowItems(true);
    fDeselectAudio();
    Scene::fShowAll(mActivity.fPartChildren("mcDrag"), false);
    mActivity.pState(M::State_Idle);
  } else if (mState == M::State_PlayBook) {
    if (fLastPage()) {
      mActivity.pState(M::State_Result);
    } else {
      ++mPageN;
      mActivity.pState(M::State_PlayBook);
    }
  } else {
    return false;
  }
  return true;
}

void BookPagePlayer::fPageDone() {
  mPageList.at(static_cast<std::size_t>(mPageN)) = true;
  fShowItems(false);
  fDeselectAudio();
  fShowPlacedItem();
  if (fLastPage()) {
    // The state stays Correct until the book is read.
    cSys::fEndSound();
    // Answers with Play_Book instead of Done, which in state Correct would run fPageDone once
    // more. fSignal then sets mPageN to 0 and starts the reading.
    cSys::fStartSound(&mActivity, M::Signal_Play_Book, fSound("PlayBook"));
    return;
  }
  Scene::fShow(mActivity.fPartClip().fGetChild("pbPrev"), mPageN > 0);
  Scene::fShow(mActivity.fPartClip().fGetChild("pbNext"), true);
  mActivity.pState(M::State_Idle);
}

bool BookPagePlayer::fClick(const Handle& vTarget) {
  if (!vTarget) return false;
  const std::string& name = vTarget.element()->name();
  const std::string prefix = cString::fPrefix(name);
  if (name == "pbPrev" || name == "pbNext") {
    const int page = mPageN + (name == "pbNext" ? 1 : -1);
    // A step off either end, such as back from page 0, is taken as handled but changes nothing, so
    // mPageN stays a valid index into mPageList.
    if (page < 0 || page >= static_cast<int>(mPageList.size())) return true;
    mPageN = page;
    mActivity.pState(M::State_GoPage);
  } else if (prefix == "rbAudio") {
    cSys::fEndSound();
    // Audio_Played only clears the listen buttons. With Done, the end of a listen sound could be
    // taken for the end of the current state.
    cSys::fStartSound(&mActivity, M::Signal_Audio_Played,
                      fSound("Audio_" + cString::fSuffix(name)));
  } else {
    // A hot spot clicks at its press; the press has picked the item up already.
    return prefix == "hsOption";
  }
  return true;
}

bool BookPagePlayer::fSignal(cObject* vTarget, const std::string& vSignal, const Value& vData) {
  (void)vData;
  if (vSignal == M::Signal_MouseDown) {
    Handle pressed(vTarget);
    if (!pressed || cString::fPrefix(pressed.element()->name()) != "hsOption") return false;
    // Items of earlier pages lie shown but cannot be taken.
    auto* item = pressed.as<cDisplayObject>();
    // A press on a disabled item still returns true: it is used up here, without a drag.
    if (item && item->pEnabled()) fPickUp(pressed);
  } else if (vSignal == M::Signal_Drag && mDrag) {
    DragAndDrop::fFollow();
  } else if (vSignal == M::Signal_Drop && mDrag) {
    fDrop();
  } else if (vSignal == M::Signal_Audio_Played) {
    fDeselectAudio();
  } else if (vSignal == M::Signal_Play_Book) {
    mPageN = 0;
    mActivity.pState(M::State_PlayBook);
  } else {
    return false;
  }
  return true;
}

// Swaps the hot spot for its image: pressing hsOption_3 hides it and drags mcDrag_3. Sound is
// stopped and the listen buttons are cleared at the same time, so none stays selected for a sound
// that was cut off.
void BookPagePlayer::fPickUp(const Handle& vHotSpot) {
  mDrag = {};
  Scene::fShow(vHotSpot, false);
  mDrag = mActivity.fPartClip().fGetChild("mcDrag_" + Scene::fSuffix(vHotSpot));
  DragAndDrop::fPickUp(&mActivity, mDrag, true);
  cSys::fEndSound();
  fDeselectAudio();
}

void BookPagePlayer::fDrop() {
  DragAndDrop::fDrop(mDrag);
  mActivity.fShowPartChild("hsOption_" + Scene::fSuffix(mDrag), true);
  if (DragAndDrop::fUnderPointer(mActivity.fPartClip().fGetChild("mcDrop"))) {
    // mDrag is kept on this path because fJudge reads the item's page from it. A drop elsewhere
    // clears it and returns to Idle with no verdict.
    mActivity.pState(M::State_Evaluate);
    return;
  }
  mDrag = {};
  mActivity.pState(M::State_Idle);
}
