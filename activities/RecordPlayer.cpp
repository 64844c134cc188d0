// The Record part: its segments from the scene's labels, the control bar that leads the child
// through watching, recording, stopping and hearing each line, and the recordings by name.
#include "RecordPlayer.h"

#include "Error.h"
#include "Scene.h"
#include "cMovieClip.h"
#include "cString.h"

namespace {

using M = cOvan_Main;

}  // namespace

// Runs the part as a chain of states: fEnter starts the work of a state and asks for Signal_Done
// at its end, and fDone then chooses the next state from mState. A segment goes from GoSegment
// through PlaySegment to Idle, where fClick starts a replay, a recording, a playback or the next
// segment. What has been achieved is kept in the flags of the current segment record, and the
// control bar is set from them. fSetUp must come first, since it finds xAnimation and fills the
// segment list.
RecordPlayer::RecordPlayer(cOvan_Main& vActivity, bool& vMicOK)
    : PartPlayer(vActivity), mMicOK(vMicOK) {}

// The records belong to the activity's current part, so a flag changed through this reference is
// changed there. The list must exist already, as the pointer is followed without a test.
std::vector<cOvan_Main::SegmentRecord>& RecordPlayer::fSegments() const {
  return *mActivity.fCurrentPart().vSegmentList;
}

// The reference points into the vector and holds only until the list is cleared or grows, as
// fSetUp does.
cOvan_Main::SegmentRecord& RecordPlayer::fSegment() const {
  auto& segments = fSegments();
  // The negative case is tested before the cast to std::size_t below, which would turn -1 into a
  // huge index.
  if (mSegmentN < 0 || mSegmentN >= static_cast<int>(segments.size()))
    throw Error("cPlayRecord " + mPart.element()->name() + " has no segment " +
                std::to_string(mSegmentN));
  return segments[static_cast<std::size_t>(mSegmentN)];
}

bool RecordPlayer::fLastSegment() const {
  // The size is cast before 1 is taken off, so an empty list gives -1 and not a wrapped unsigned
  // number. With three segments, number 2 is the last.
  return mSegmentN >= static_cast<int>(fSegments().size()) - 1;
}

// The name depends only on activity, part and segment, so a second try at a line uses the same
// name as the first. fStartMic, fGetSymbol and fStartSound must all be given this same name.
std::string RecordPlayer::fRecordingName() const {
  return mActivity.pActID() + "_Record_" + std::to_string(mPartN) + "_" +
         std::to_string(mSegmentN) + ".wav";
}

Handle RecordPlayer::fControl() const {
  return mActivity.fPartClip().fGetChild("mcControl");
}

Handle RecordPlayer::fButton(const std::string& vName) const {
  auto* control = fControl().as<cMovieClip>();
  if (!control) throw Error("cPlayRecord mcControl of " + mPart.element()->name() + " is no clip");
  return control->fGetChild(vName);
}

void RecordPlayer::fBlink(const std::string& vName, bool vShown) const {
  // Only a container can be asked for a child, so a plain button passes an empty handle instead.
  const ElementPtr button = fButton(vName).element();
  Scene::fShow(button->isContainer() ? Handle(button->childByName("mcBlink")) : Handle(), vShown);
}

// Each call sets all five buttons, so nothing of the previous state's bar is left over.
void RecordPlayer::fSetBar(bool vReplay, bool vRecord, bool vStop, bool vPlayback,
                           bool vNext) const {
  const std::pair<const char*, bool> bar[] = {{"pbReplay", vReplay},
                                              {"pbRecord", vRecord},
                                              {"pbStop", vStop},
                                              {"pbPlayback", vPlayback},
                                              {"pbNext", vNext}};
  for (const auto& [name, enabled] : bar) {
    Scene::fEnable(fButton(name), enabled);
    fBlink(name, false);
  }
}

// Reads the segment's flags, so fDone must update them first. With a working microphone, a first
// watch makes pbRecord blink, a successful recording makes pbPlayback blink, and a playback
// enables pbNext and makes it blink along with pbReplay.
void RecordPlayer::fSetBarAfter(const std::string& vState) const {
  const auto& s = fSegment();
  const bool watched = vState == State_PlaySegment || vState == State_Playback;
  Scene::fEnable(fButton("pbReplay"), true);
  fBlink("pbReplay", watched && s.vPlaybacked);
  Scene::fEnable(fButton("pbRecord"), mMicOK);
  fBlink("pbRecord", vState == State_PlaySegment && mMicOK && !s.vRecorded);
  Scene::fEnable(fButton("pbStop"), false);
  fBlink("pbStop", false);
  Scene::fEnable(fButton("pbPlayback"), s.vRecorded);
  fBlink("pbPlayback", s.vRecorded && !s.vPlaybacked);
  Scene::fEnable(fButton("pbNext"), s.vDone);
  fBlink("pbNext", watched && s.vPlaybacked);
}

void RecordPlayer::fPlayStretch(const std::string& vFrom, const std::string& vTo) {
  cSys::fStartPlayer(&mActivity, M::Signal_Done, xAnimation.element(), Value(vFrom), Value(vTo));
}

bool RecordPlayer::fSetUp() {
  xAnimation = mActivity.fPartClip().fGetChild("mcAnimation");
  auto* scene = xAnimation.as<cMovieClip>();
  if (!scene) throw Error("cPlayRecord mcAnimation of " + mPart.element()->name() + " is no clip");
  auto& segments = *mActivity.fCurrentPart().vSegmentList;
  // The list's size is also the number of the next label to look for, so it must start empty.
  // Labels Start_0, Start_1 and Start_2 give three segments; if Start_1 were absent, the count
  // would end at one.
  segments.clear();
  while (scene->fHasLabel("Start_" + std::to_string(segments.size()))) segments.emplace_back();
  if (segments.empty())
    throw Error("cPlayRecord " + mPart.element()->name() + " has no segment (no Start_0 label)");
  mSegmentN = 0;
  Scene::fShow(fControl(), false);
  Scene::fStopAtFirstFrame(xAnimation);
  Scene::fShow(xAnimation, true);
  cSys::fDispatch(&mActivity, M::Signal_Done);
  return true;
}

// Returns false for a state that is not handled here.
bool RecordPlayer::fEnter(const std::string& vState) {
  if (vState == M::State_StartPart) {
    if (xAnimation.as<cMovieClip>()->fHasLabel("Intro"))
      fPlayStretch("Intro", "Intro_End");
    else
      cSys::fDispatch(&mActivity, M::Signal_Done);
  } else if (vState == State_GoSegment) {
    xAnimation.as<cMovieClip>()->fStop(
        xAnimation.as<cMovieClip>()->fGetLabelFrame("Start_" + std::to_string(mSegmentN)));
    const auto& s = fSegment();
    fSetBar(true, mMicOK, false, s.vRecorded, s.vDone && !fLastSegment());
    Scene::fShow(fControl(), true);
    cSys::fDispatch(&mActivity, M::Signal_Done);
  } else if (vState == State_PlaySegment) {
    // All buttons are off while the line plays; fSetBarAfter opens the bar again when it ends.
    fSetBar(false, false, false, false, false);
    const std::string n = std::to_string(mSegmentN);
    auto* scene = xAnimation.as<cMovieClip>();
    // Every watch plays the whole stretch from its first label: playing on from where the
    // scene stands would start a replay at the end of the line.
    if (fSegment().vPlaybacked && scene->fHasLabel("ReplayStart_" + n) &&
        scene->fHasLabel("ReplayEnd_" + n))
      fPlayStretch("ReplayStart_" + n, "ReplayEnd_" + n);
    else
      fPlayStretch("Start_" + n, "End_" + n);
    // The line's voice, when the module holds one, is heard with it.
    const std::string voice = mActivity.fSoundPrefix() + "Line_" + n + ".mp3";
    // Only the scene's stretch asks for Signal_Done, so the length of the voice does not decide
    // when the state ends.
    if (cSys::fGetSymbol(voice)) cSys::fStartSound(&mActivity, "", voice);
  } else if (vState == State_Record) {
    auto& s = fSegment();
    // The segment has a recording once one has been written: a microphone that fails to start
    // leaves none to play back.
    s.vRecorded = false;
    // A new recording cancels the earlier hearing, so pbNext does nothing until the new one has
    // been played back.
    s.vPlaybacked = false;
    s.vDone = false;
    fSetBar(false, false, true, false, false);
    // MaxRecordMs of 300000 allows five minutes.
    cSys::fStartMic(&mActivity, M::Signal_Done, fRecordingName(), MaxRecordMs);
  } else if (vState == State_Playback) {
    auto& s = fSegment();
    fSetBar(false, false, false, false, false);
    // Without a stored recording the flags are reset and the state ends at once, so that fDone can
    // set the bar again; otherwise all its buttons would stay disabled.
    if (!cSys::fGetSymbol(fRecordingName())) {
      s.vRecorded = s.vPlaybacked = s.vDone = false;
      cSys::fDispatch(&mActivity, M::Signal_Done);
      return true;
    }
    // Both flags are set as playback starts, so they already hold when its end brings fDone to
    // fSetBarAfter.
    s.vPlaybacked = true;
    s.vDone = true;
    cSys::fStartSound(&mActivity, M::Signal_Done, fRecordingName());
  } else {
    return false;
  }
  return true;
}

bool RecordPlayer::fDone() {
  if (mState == M::State_StartPart) {
    mSegmentN = 0;
    mActivity.pState(State_GoSegment);
  } else if (mState == State_GoSegment) {
    mActivity.pState(State_PlaySegment);
  } else if (mState == State_PlaySegment || mState == State_Record || mState == State_Playback) {
    // The microphone is ended before the recording is looked up below.
    cSys::fEndMic();
    if (mState == State_Record) {
      fSegment().vRecorded = cSys::fGetSymbol(fRecordingName());
      // A missing recording is taken as a microphone failure. Clearing mMicOK here, before
      // fSetBarAfter, disables pbRecord at once and keeps the message from being repeated.
      if (!fSegment().vRecorded && mMicOK) {
        mMicOK = false;
        cSys::fSetMessage(Message_NoMic, 5000);
      }
    }
    fSetBarAfter(mState);
    // While the line has no recording, a sound leads to the child's turn, and Idle waits for its
    // Signal_Ready_Record.
    if (mState == State_PlaySegment && !fSegment().vRecorded) {
      mActivity.pEnabled(false);
      cSys::fStartSound(&mActivity, Signal_Ready_Record, "FX_Record.mp3");
    } else {
      mActivity.pState(M::State_Idle);
    }
  } else {
    return false;
  }
  return true;
}

bool RecordPlayer::fSignal(cObject* vTarget, const std::string& vSignal, const Value& vData) {
  (void)vTarget, (void)vData;
  if (vSignal != Signal_Ready_Record) return false;
  // The signal may arrive after the state has changed, and must not then force Idle on a recording
  // or playback under way.
  if (mState == State_PlaySegment) mActivity.pState(M::State_Idle);
  return true;
}

bool RecordPlayer::fClick(const Handle& vTarget) {
  if (!vTarget) return false;
  const std::string& name = vTarget.element()->name();
  if (name == "pbReplay") {
    mActivity.pState(State_PlaySegment);
  } else if (name == "pbRecord") {
    if (mMicOK) mActivity.pState(State_Record);
  } else if (name == "pbStop") {
    // Stopping sends the same Signal_Done that was given to fStartMic, so fDone ends the recording
    // by the same path.
    if (mState == State_Record) cSys::fDispatch(&mActivity, M::Signal_Done);
  } else if (name == "pbPlayback") {
    mActivity.pState(State_Playback);
  } else if (name == "pbNext") {
    // The click counts as handled although nothing happens, as the line has not yet been heard
    // back.
    if (!fSegment().vDone) return true;
    // After the last line the activity goes on to its next part, or to the result after the
    // last part.
    if (fLastSegment()) {
      mActivity.fNextPart();
    } else {
      ++mSegmentN;
      mActivity.pState(State_GoSegment);
    }
  } else {
    return false;
  }
  return true;
}
