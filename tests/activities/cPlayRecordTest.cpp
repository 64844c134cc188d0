// Listen and record on its fixture: the microphone check and its refusals, a scene watched line
// by line with the control bar leading the child through recording and hearing each line, and
// the parts after a Record part.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "MovingScene.h"
#include "StandInMic.h"
#include "cPlayRecord.h"

namespace {

// Counts every request that would leave the device.
class CountingHttp : public HttpBackend {
 public:
  // Points at a counter in the test, which can then read the count without holding the backend
  // that it hands to the runtime.
  int* requests;
  explicit CountingHttp(int* vRequests) : requests(vRequests) {}
  // Each request gets the new count as its id, so ids run 1, 2, 3; since poll() does nothing, no
  // request is ever answered.
  int start(Request) override { return ++*requests; }
  void cancel(int) override {}
  void poll() override {}
  bool busy() const override { return false; }
};

class Recording : public MovingScene {
 protected:
  Recording() : MovingScene("record.ovm") {}
  cPlayRecord* game() { return as<cPlayRecord>(); }
  // The runtime takes ownership, so the plain pointer is fetched before the move, which leaves mic
  // empty. Tests use it to read the stop count or to change how the microphone answers.
  StandInMic* withMic() {
    auto mic = std::make_unique<StandInMic>();
    StandInMic* m = mic.get();
    d.runtime().setMic(std::move(mic));
    return m;
  }
  std::string control(int vPart, const std::string& vButton) {
    return "mcPart_" + std::to_string(vPart) + "_Record/mcControl/" + vButton;
  }
  bool blinks(int vPart, const std::string& vButton) {
    return shown(control(vPart, vButton) + "/mcBlink");
  }
  // Watches, records, stops and hears the current segment of part vPart.
  void doSegment(int vPart) {
    // An ASSERT in a helper ends only the helper, not the calling test. A segment that fails here
    // therefore shows up again in the checks that follow the call.
    ASSERT_TRUE(reach("Idle"));
    click(control(vPart, "pbRecord"));
    ASSERT_EQ(activity()->pState(), "Record");
    d.advance(500);
    click(control(vPart, "pbStop"));
    ASSERT_TRUE(reach("Idle"));
    click(control(vPart, "pbPlayback"));
    ASSERT_EQ(activity()->pState(), "Playback");
    // On return the segment has been recorded and heard, and the part is idle again, so the caller
    // can go straight on to Next or Replay.
    ASSERT_TRUE(reach("Idle"));
  }
};

TEST_F(Recording, LeadsTheChildThroughEveryLine) {
  StandInMic* mic = withMic();
  part("Record", "PartRecord");
  start();
  ASSERT_TRUE(reach("PlaySegment"));
  EXPECT_TRUE(game()->pMicOK());
  // A reference, not a copy: the checks on segments[0] further down read the flags as the clicks
  // change them.
  auto& segments = *activity()->pPartList()[0].vSegmentList;
  ASSERT_EQ(segments.size(), 3u);
  // Watched: the cue invites the child to record, and the record button blinks.
  ASSERT_TRUE(reach("Idle"));
  EXPECT_TRUE(blinks(0, "pbRecord"));
  EXPECT_FALSE(enabled(control(0, "pbNext")));
  EXPECT_FALSE(enabled(control(0, "pbPlayback")));
  click(control(0, "pbRecord"));
  // While recording, Stop and Record swap roles: only the former can be pressed, so a take cannot
  // be started on top of another.
  EXPECT_TRUE(enabled(control(0, "pbStop")));
  EXPECT_FALSE(enabled(control(0, "pbRecord")));
  d.advance(500);
  click(control(0, "pbStop"));
  EXPECT_EQ(mic->stops, 1);
  ASSERT_TRUE(reach("Idle"));
  EXPECT_TRUE(segments[0].vRecorded);
  EXPECT_TRUE(blinks(0, "pbPlayback"));
  // A take alone does not open the way on; Next stays closed until the child has listened to it.
  EXPECT_FALSE(enabled(control(0, "pbNext")));
  EXPECT_TRUE(std::filesystem::exists(d.storage() + "/U01A01_Record_0_0.wav"));
  click(control(0, "pbPlayback"));
  // Comparing the whole list also shows that nothing else sounds along with the take.
  EXPECT_EQ(d.runtime().playingSounds(), std::vector<std::string>{"U01A01_Record_0_0.wav"});
  ASSERT_TRUE(reach("Idle"));
  EXPECT_TRUE(segments[0].vDone);
  // Once the segment is done, going on and watching again are both offered, so two buttons blink.
  EXPECT_TRUE(blinks(0, "pbNext"));
  EXPECT_TRUE(blinks(0, "pbReplay"));
  click(control(0, "pbNext"));
  EXPECT_EQ(game()->pRecorder().pSegmentN(), 1);
  doSegment(0);
  click(control(0, "pbNext"));
  doSegment(0);
  // The last line leads to the result, which has no score.
  click(control(0, "pbNext"));
  ASSERT_TRUE(reach("Result"));
  d.advance(2000);
  ASSERT_TRUE(activity()->pResult());
  EXPECT_EQ(activity()->pResult()->vHasScore, 0);
  EXPECT_EQ(activity()->pResult()->vStars, 0);
}

TEST_F(Recording, RecordingsStayOnTheDeviceAndOutOfTheLog) {
  int requests = 0;
  d.runtime().setHttp(std::make_unique<CountingHttp>(&requests));
  withMic();
  part("Record", "PartRecord");
  startUnderMenu();
  // Three rounds match the three segments of the scene; the Next after the third leads to the
  // result.
  for (int n = 0; n < 3; ++n) {
    doSegment(0);
    click(control(0, "pbNext"));
  }
  ASSERT_TRUE(reach("Result"));
  EXPECT_EQ(requests, 0);
  // The only copy of each take is its file in private storage; the log holds none of it.
  std::ifstream in(d.storage() + "/trace.log", std::ios::binary);
  const std::string log((std::istreambuf_iterator<char>(in)), {});
  // RIFF is the tag that opens a WAV file, so finding it would mean audio bytes had been logged.
  // The next check does the same for the takes' file names.
  EXPECT_EQ(log.find("RIFF"), std::string::npos);
  EXPECT_EQ(log.find("_Record_"), std::string::npos);
  // The result still reaches the menu, so the zero requests above do not come from an activity
  // that reported nothing.
  EXPECT_TRUE(menu->last("Update_Result").isJson());
}

TEST_F(Recording, EachLineIsHeardWithTheScene) {
  withMic();
  // Gives the first line a sound under the name the game looks for. The entry must be in the
  // module before start(), and the file behind it does not matter here.
  module["symbols"]["Record_0_Line_0.mp3"] =
      Json::parse(R"({"type":"sound","file":"feedback.wav"})");
  part("Record", "PartRecord");
  start();
  ASSERT_TRUE(reach("PlaySegment"));
  EXPECT_EQ(d.runtime().playingSounds(), std::vector<std::string>{"Record_0_Line_0.mp3"});
}

TEST_F(Recording, TheLastLineOfAPartLeadsToTheNextPart) {
  withMic();
  part("Record", "PartRecord");
  part("Record", "PartRecord");
  start();
  for (int n = 0; n < 3; ++n) {
    doSegment(0);
    click(control(0, "pbNext"));
  }
  ASSERT_TRUE(reach("PlaySegment"));
  EXPECT_TRUE(shown("mcPart_1_Record"));
  // The third Next ended part 0 only; a result this early would mean that the second part had been
  // passed over.
  EXPECT_FALSE(activity()->pResult());
}

TEST_F(Recording, SegmentsAreTheStartLabelsWithoutAGap) {
  withMic();
  // The labels become Start_0, Start_1, Start_4 and, appended last, Start_2. Three segments are
  // expected: Start_2 counts although it stands out of order, and Start_4 does not, because
  // Start_3 is missing.
  auto& labels = module["symbols"]["Scene"]["labels"].array();
  for (auto& label : labels)
    if (label["name"].asString() == "Start_2") label["name"] = "Start_4";
  labels.push_back(Json::parse(R"({"name":"Start_2","frame":26})"));
  part("Record", "PartRecord");
  start();
  ASSERT_TRUE(reach("PlaySegment"));
  EXPECT_EQ(activity()->pPartList()[0].vSegmentList->size(), 3u);
}

TEST_F(Recording, RecordingAgainAfterHearingClearsTheWayOn) {
  withMic();
  part("Record", "PartRecord");
  start();
  doSegment(0);
  EXPECT_TRUE(enabled(control(0, "pbNext")));
  click(control(0, "pbRecord"));
  click(control(0, "pbStop"));
  ASSERT_TRUE(reach("Idle"));
  const auto& s = (*activity()->pPartList()[0].vSegmentList)[0];
  EXPECT_TRUE(s.vRecorded);
  // A new take cancels the earlier hearing: vRecorded stays true, while vPlaybacked and vDone fall
  // back, and Next closes again until this take is heard.
  EXPECT_FALSE(s.vPlaybacked);
  EXPECT_FALSE(s.vDone);
  EXPECT_FALSE(enabled(control(0, "pbNext")));
}

TEST_F(Recording, AReplayAfterHearingUsesTheReplayStretchWhereThereIsOne) {
  withMic();
  part("Record", "PartRecord");
  start();
  const std::string scene = "mcPart_0_Record/mcAnimation";
  // The frame is 5 + 3 * 6 = 23. A replay of segment 0 has to run below it, and one of segment 1
  // at or beyond it.
  const int replay = 5 + 3 * 6;  // "ReplayStart_1" in the fixture
  for (int segment = 0; segment < 2; ++segment) {
    doSegment(0);
    click(control(0, "pbReplay"));
    ASSERT_EQ(activity()->pState(), "PlaySegment");
    d.advance(1);
    if (segment == 0) {
      EXPECT_LT(frame(scene), replay);
      ASSERT_TRUE(reach("Idle"));
      click(control(0, "pbNext"));
    } else {
      EXPECT_GE(frame(scene), replay);
    }
  }
}

TEST_F(Recording, LeavingTheRecordingStateStopsTheMicrophone) {
  StandInMic* mic = withMic();
  part("Record", "PartRecord");
  start();
  ASSERT_TRUE(reach("Idle"));
  click(control(0, "pbRecord"));
  ASSERT_EQ(activity()->pState(), "Record");
  // Repeat leaves the Record state without the stop button being pressed, so the one stop counted
  // comes from leaving the state.
  click("cbMenu");
  click("pbRepeat");
  EXPECT_EQ(mic->stops, 1);
  // The recording limit ends a take as the stop button does.
  ASSERT_TRUE(reach("Idle"));
  click(control(0, "pbRecord"));
  // One millisecond past the limit is enough. The count goes on from the first take, hence two
  // stops.
  d.advance(RecordPlayer::MaxRecordMs + 1);
  EXPECT_EQ(activity()->pState(), "Idle");
  EXPECT_EQ(mic->stops, 2);
}

TEST_F(Recording, WithoutAMicrophoneTheSceneStillPlays) {
  part("Record", "PartRecord");
  start();
  // No withMic() call was made here. A missing microphone is reported but does not end the
  // activity: the scene plays and can be replayed, while Record and Next stay closed.
  EXPECT_EQ(d.runtime().message(), RecordPlayer::Message_NoMic);
  ASSERT_TRUE(reach("Idle"));
  EXPECT_FALSE(game()->pMicOK());
  EXPECT_FALSE(enabled(control(0, "pbRecord")));
  EXPECT_FALSE(enabled(control(0, "pbNext")));
  EXPECT_TRUE(enabled(control(0, "pbReplay")));
}

TEST_F(Recording, RefusedStorageStopsTheActivityWithItsMessage) {
  withMic()->code = cBase::SetupMic_ErrorLocalStorage;
  part("Record", "PartRecord");
  start();
  // Ten seconds leave room for a late start to show. The activity must still stand in Start with
  // no part records built, unlike the case of a missing microphone, where the scene plays on.
  d.advance(10000);
  EXPECT_EQ(d.runtime().message(), cPlayRecord::Message_LocalStorage);
  EXPECT_EQ(activity()->pState(), "Start");
  EXPECT_TRUE(activity()->pPartList().empty());
}

TEST_F(Recording, ARefusedMicrophoneStopsTheActivityWithItsMessage) {
  // The code is set before start(), because the microphone check runs during it.
  withMic()->code = cBase::SetupMic_ErrorMicAccess;
  part("Record", "PartRecord");
  start();
  d.advance(10000);
  EXPECT_EQ(d.runtime().message(), cPlayRecord::Message_MicAccess);
  EXPECT_EQ(activity()->pState(), "Start");
  EXPECT_TRUE(activity()->pPartList().empty());
}

TEST_F(Recording, AMicrophoneThatFailsToStartLeavesNoRecordingToHear) {
  StandInMic* mic = withMic();
  part("Record", "PartRecord");
  start();
  ASSERT_TRUE(reach("Idle"));
  // Changed only now, so the check at the start succeeds and the failure comes when the recording
  // begins.
  mic->starts = false;
  click(control(0, "pbRecord"));
  ASSERT_TRUE(reach("Idle"));
  const auto& s = (*activity()->pPartList()[0].vSegmentList)[0];
  EXPECT_FALSE(s.vRecorded);
  EXPECT_FALSE(enabled(control(0, "pbPlayback")));
  // After the failure recording is closed as well, with the same message as when there is no
  // microphone at all.
  EXPECT_FALSE(enabled(control(0, "pbRecord")));
  EXPECT_EQ(d.runtime().message(), RecordPlayer::Message_NoMic);
}

}  // namespace
