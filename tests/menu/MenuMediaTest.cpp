// The media pop-up against a real ovan-service with media files, reached through a proxy that
// can hold or cut an answer: downloads with their box states and bar, a cut resumed, failures
// that free the box, the network rule, paging, and what play and stream hand the video screen.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "CuttingProxy.h"
#include "Error.h"
#include "FileDownload.h"
#include "Handle.h"
#include "MenuHarness.h"
#include "NetworkInfo.h"
#include "Runtime.h"
#include "cButton.h"
#include "cMovieClip.h"

namespace {

namespace fs = std::filesystem;

// 2 MiB (2,097,152 bytes), large enough for the tests to hold or cut an answer at a half, a third
// or a quarter.
constexpr std::size_t kSize = 2 << 20;

// Each byte depends on its place and the seed, so files can be told apart: at index 2, seed 1
// gives 263 >> 3 = 32 and seed 2 gives 264 >> 3 = 33. The bytes repeat every 2048, so a resumed
// file joined at a place off by anything but a multiple of that compares unequal.
std::string pattern(std::size_t vSize, int vSeed) {
  std::string s(vSize, '\0');
  for (std::size_t i = 0; i < vSize; ++i) s[i] = static_cast<char>((i * 131 + vSeed) >> 3);
  return s;
}

// Gives an empty string for a file that cannot be opened, so a comparison with a pattern then
// fails instead of throwing.
std::string readAll(const fs::path& vPath) {
  std::ifstream in(vPath, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The service's media folder, made before the service starts and gone after it.
struct MediaFolder {
  MediaFolder() {
    std::string tmpl = (fs::temp_directory_path() / "ovan-media-XXXXXX").string();
    // mkdtemp writes the name it made over the X's in tmpl, which is why path is set from tmpl
    // afterwards.
    if (!mkdtemp(tmpl.data())) throw std::runtime_error("no temporary media folder");
    path = tmpl;
    for (int i = 1; i <= 4; ++i)
      std::ofstream(path / ("L01_Video_" + std::to_string(i) + ".flv"), std::ios::binary)
          << pattern(kSize, i);
    // L07_Audio_1 is missing on the service.
  }
  ~MediaFolder() {
    std::error_code ec;
    // The error code form keeps a failed removal from throwing out of the destructor.
    fs::remove_all(path, ec);
  }
  fs::path path;
};

class MenuMediaTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The provider is shared by the whole program, so the platform's own is kept for TearDown.
    // Tests then start on a Wi-Fi that is not metered, whatever network the machine has.
    mPlatform = NetworkInfo::find(NetworkInfo::Platform);
    onNetwork({{"WIFIwlan0", true, false}});
  }
  // Runs also after a failed ASSERT has left the test early, so neither the made-up network nor a
  // made-up free space reaches the next test.
  void TearDown() override {
    NetworkInfo::provide(NetworkInfo::Platform, mPlatform);
    FileDownload::freeSpace = nullptr;
  }
  static void onNetwork(std::vector<NetworkInterface> vList) {
    // The list is captured by value, since the provider is asked long after this call has
    // returned.
    NetworkInfo::provide(NetworkInfo::Platform, [vList] { return vList; });
  }
  MenuHarness::SettingList settings(const std::string& vMediaNetwork = "wifi-only") const {
    // Only the media address leads through the proxy. The menu's commands go straight to the
    // service, so proxy.requests() counts nothing but media requests.
    return {{"media-url", "http://127.0.0.1:" + std::to_string(proxy.port()) + "/ovanmedia/"},
            {"media-network", vMediaNetwork}};
  }
  // The menu on the map, then the media pop-up at vLabel.
  static void openMedia(MenuHarness& h, const std::string& vLabel = "Video_1") {
    // Sets the access data by hand, so that no child has to be signed in and no results played.
    // The menu then goes through CheckActivity back to Idle, which also lets a test call this
    // again while a pop-up is open. A failed ASSERT here leaves just this helper, not the test.
    h.menu().mGameAccessData = Json::Object{{"access_level", 1}, {"access_unit", 1}};
    h.menu().pState("CheckActivity");
    ASSERT_TRUE(h.settleIn("Idle"));
    if (vLabel == "Video_1") {
      h.click("mcMap/pbVideo_1");
    } else {
      // Only Video_1 is opened by its button on the map; for the other pages the label is set
      // before the state that reads it.
      h.menu().mMediaLabel = vLabel;
      h.menu().pState("GoMedia");
    }
    ASSERT_TRUE(h.until([&] { return h.state() == "GoMedia" && h.shown("mcPopup_Media"); }));
  }
  // Clicks the box and confirms the question. It works just where the network rule allows
  // downloads, because otherwise the pop-up stands at "Wifi" and the label check fails.
  static void askDownload(MenuHarness& h, const std::string& vMedia) {
    h.click("mcPopup_Media/cbDownload_" + vMedia);
    ASSERT_TRUE(h.shown("mcPopup"));
    ASSERT_EQ(labelOf(h, "mcPopup"), "Download");
    h.click("mcPopup/pbYes");
  }
  static std::string labelOf(MenuHarness& h, const std::string& vPath) {
    auto* clip = Handle(h.find(vPath)).as<cMovieClip>();
    // An element that is no movie clip and a clip without a label both give an empty string.
    return clip ? clip->pCurrentLabel().value_or("") : "";
  }
  // Whether the menu has been sent vSignal.
  static bool heard(MenuHarness& h, const std::string& vSignal) {
    const auto& s = h.driver().signals();
    // The colon and the match at the end make this the whole signal name: "Downloaded_L01_Video_2"
    // is not found in a record ending in "Downloaded_L01_Video_2-ERROR". The record keeps old
    // signals, so waiting twice for the same one returns at once.
    return std::any_of(s.begin(), s.end(),
                       [&](const std::string& r) { return r.ends_with(":" + vSignal); });
  }
  // The box, its bar and the play button as the child sees them.
  struct Item {
    bool selected, boxEnabled, playEnabled, barShown;
  };
  static Item item(MenuHarness& h, const std::string& vMedia) {
    const std::string at = "mcPopup_Media/";
    auto* box = Handle(h.find(at + "cbDownload_" + vMedia)).as<cButton>();
    // An element that is no button counts as not selected, so an expected false does not prove
    // that there is a box.
    return {box && box->pSelected(), h.find(at + "cbDownload_" + vMedia)->mouseEnabled(),
            h.find(at + "pbPlay_" + vMedia)->mouseEnabled(), h.shown(at + "mcProgress_" + vMedia)};
  }
  fs::path stored(MenuHarness& h, const std::string& vMedia) const {
    return fs::path(h.driver().storage()) / (vMedia + ".flv");
  }

  // The order of these members matters: the service needs the folder and the proxy needs the
  // service's port. They are destroyed in reverse, so the folder goes after the service has
  // stopped.
  MediaFolder media;
  LoopbackService service{{"--media", media.path.string()}};
  CuttingProxy proxy{service.port()};
  NetworkInfo::Provider mPlatform;
};

TEST_F(MenuMediaTest, ADownloadFillsItsBoxThenOpensPlay) {
  MenuHarness h(service, settings());
  h.start();
  openMedia(h);
  const Item before = item(h, "L01_Video_1");
  EXPECT_FALSE(before.selected);
  EXPECT_TRUE(before.boxEnabled);
  EXPECT_FALSE(before.playEnabled);
  EXPECT_FALSE(before.barShown);

  // Set before the download is asked for, so that the answer stops halfway and the state under way
  // can be looked at without a race.
  proxy.holdAfter(kSize / 2);
  askDownload(h, "L01_Video_1");
  EXPECT_FALSE(h.shown("mcPopup"));
  ASSERT_TRUE(h.until([&] { return proxy.holding() && !h.menu().mDownloadList.empty(); }));
  // The proxy may hold before the menu has taken in and drawn what was sent, so the bar is waited
  // for. Half the file stands for a scale of 0.5, and the bounds 0.4 and 0.6 leave room on both
  // sides.
  ASSERT_TRUE(h.until(
      [&] { return h.find("mcPopup_Media/mcProgress_L01_Video_1/xFill")->scaleX() >= 0.4; }));
  const Item during = item(h, "L01_Video_1");
  EXPECT_TRUE(during.selected);
  EXPECT_FALSE(during.boxEnabled);
  EXPECT_FALSE(during.playEnabled);
  EXPECT_TRUE(during.barShown);
  EXPECT_LT(h.find("mcPopup_Media/mcProgress_L01_Video_1/xFill")->scaleX(), 0.6);
  // The bar tells how far it has come: no message is laid over the screen.
  EXPECT_EQ(Runtime::get().message(), "");

  proxy.release();
  ASSERT_TRUE(h.until([&] { return heard(h, "Downloaded_L01_Video_1"); }));
  EXPECT_EQ(readAll(stored(h, "L01_Video_1")), pattern(kSize, 1));
  EXPECT_TRUE(h.menu().mDownloadList.empty());
  // A finished item keeps its box disabled, since there is nothing left to download, and opens
  // play instead.
  const Item after = item(h, "L01_Video_1");
  EXPECT_FALSE(after.selected);
  EXPECT_FALSE(after.boxEnabled);
  EXPECT_TRUE(after.playEnabled);
  EXPECT_FALSE(after.barShown);

  h.click("mcPopup_Media/pbPlay_L01_Video_1");
  EXPECT_EQ(h.menu().mVideoURL, "file://" + stored(h, "L01_Video_1").string());
  EXPECT_FALSE(h.menu().mStreaming);
  // The video screen loads the downloaded file and plays it.
  EXPECT_EQ(h.state(), "PlayVideo");
}

// A cut answer must leave nothing under the final name, yet keep what has come, so that the second
// try asks only for the rest.
TEST_F(MenuMediaTest, ACutDownloadFreesTheBoxAndTheNextTryResumesIt) {
  MenuHarness h(service, settings());
  h.start();
  openMedia(h);
  proxy.cutAfter(kSize / 3);
  askDownload(h, "L01_Video_2");
  ASSERT_TRUE(h.until([&] { return heard(h, "Downloaded_L01_Video_2-ERROR"); }));
  EXPECT_FALSE(fs::exists(stored(h, "L01_Video_2")));
  EXPECT_TRUE(h.menu().mDownloadList.empty());
  const Item failed = item(h, "L01_Video_2");
  EXPECT_FALSE(failed.selected);
  EXPECT_TRUE(failed.boxEnabled);
  EXPECT_FALSE(failed.playEnabled);
  EXPECT_FALSE(failed.barShown);

  // 0 means no cut: the next answer comes through whole.
  proxy.cutAfter(0);
  askDownload(h, "L01_Video_2");
  ASSERT_TRUE(h.until([&] { return heard(h, "Downloaded_L01_Video_2"); }));
  EXPECT_EQ(readAll(stored(h, "L01_Video_2")), pattern(kSize, 2));
  EXPECT_TRUE(item(h, "L01_Video_2").playEnabled);
  const auto heads = proxy.requests();
  ASSERT_EQ(heads.size(), 2u);
  // rfind at position 0 tests for the start of the text. The range must begin behind byte 0, or
  // the second try would have loaded the file from its start again.
  EXPECT_EQ(CuttingProxy::header(heads[1], "Range").rfind("bytes=", 0), 0u);
  EXPECT_NE(CuttingProxy::header(heads[1], "Range"), "bytes=0-");
  // If-Range makes a server send the rest only when the file is still the same one, and the whole
  // file otherwise, so two versions are never joined.
  EXPECT_FALSE(CuttingProxy::header(heads[1], "If-Range").empty());
}

TEST_F(MenuMediaTest, AFailedDownloadLeavesNoFileAndTheBoxFree) {
  struct Case {
    const char* why;
    std::string page, media;
    std::function<void()> arrange;
  } cases[] = {
      {"the service has no such file", "Audio_7", "L07_Audio_1", [] {}},
      {"the file is larger than the free space", "Video_1", "L01_Video_3",
       [] {
         // Reports 1 MiB free for a file of 2 MiB.
         FileDownload::freeSpace = [](const fs::path&) -> std::uint64_t { return kSize / 2; };
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    MenuHarness h(service, settings());
    h.start();
    openMedia(h, c.page);
    // Arranged after the page is open and just before the download, so that only the download
    // meets the shortage.
    c.arrange();
    askDownload(h, c.media);
    ASSERT_TRUE(h.until([&] { return heard(h, "Downloaded_" + c.media + "-ERROR"); }));
    EXPECT_FALSE(fs::exists(stored(h, c.media)));
    // Not even a partial file stays here, unlike after a cut, where the next try goes on from it.
    EXPECT_FALSE(fs::exists(FileDownload::partOf(stored(h, c.media))));
    const Item failed = item(h, c.media);
    EXPECT_FALSE(failed.selected);
    EXPECT_TRUE(failed.boxEnabled);
    EXPECT_FALSE(failed.playEnabled);
    // Put back before the next case, which would otherwise run with the small free space if it
    // came after this one.
    FileDownload::freeSpace = nullptr;
  }
}

// Each case blocks the download for another reason: the setting, the kind of network, and a Wi-Fi
// marked as metered by its last field. Downloading and streaming must both end in the same "Wifi"
// notice.
TEST_F(MenuMediaTest, OffTheAllowedNetworkNothingStartsAndWifiIsAskedFor) {
  struct Case {
    const char* why;
    std::string setting;
    std::vector<NetworkInterface> network;
  } cases[] = {
      {"the setting says never", "never", {{"WIFIwlan0", true, false}}},
      {"mobile data only", "wifi-only", {{"MOBILEwwan0", true}}},
      {"a metered Wi-Fi", "wifi-only", {{"WIFIwlan0", true, true}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    // The network is set before the menu starts, so the menu never sees the fixture's free Wi-Fi.
    onNetwork(c.network);
    MenuHarness h(service, settings(c.setting));
    h.start();
    openMedia(h);
    for (const std::string control : {"cbDownload_L01_Video_1", "pbStream_L01_Video_1"}) {
      h.click("mcPopup_Media/" + control);
      EXPECT_TRUE(h.shown("mcPopup"));
      EXPECT_EQ(labelOf(h, "mcPopup"), "Wifi");
      h.click("mcPopup/pbOK");
      EXPECT_FALSE(h.shown("mcPopup"));
      // Closing the notice must also forget the item, or a later confirmation could start it after
      // all.
      EXPECT_EQ(h.menu().mToDownload, "");
      EXPECT_EQ(h.menu().mToStream, "");
    }
    EXPECT_TRUE(h.menu().mDownloadList.empty());
    EXPECT_FALSE(item(h, "L01_Video_1").selected);
    EXPECT_EQ(h.state(), "GoMedia");
    // The proxy lives through all the cases, so this says that no case so far has sent a media
    // request.
    EXPECT_TRUE(proxy.requests().empty());
  }
}

TEST_F(MenuMediaTest, APageShowsItsItemsStoredUnderWayAndFree) {
  MenuHarness h(service, settings());
  h.start();
  // Nothing has been downloaded yet, and opening a file for writing does not create its folder.
  fs::create_directories(h.driver().storage());
  // A few bytes of other content are enough: the page shows the item as stored because the file is
  // there.
  std::ofstream(stored(h, "L01_Video_1")) << "stored before";
  openMedia(h);
  proxy.holdAfter(kSize / 4);
  askDownload(h, "L01_Video_2");
  ASSERT_TRUE(h.until([&] { return proxy.holding(); }));
  // Away and back: the page is shown afresh from what is stored and under way.
  h.click("mcPopup_Media/pbClose");
  EXPECT_FALSE(h.shown("mcPopup_Media"));
  h.click("mcMap/pbVideo_1");
  ASSERT_TRUE(h.until([&] { return h.state() == "GoMedia" && h.shown("mcPopup_Media"); }));
  // From here on the name stored means this item and hides the fixture's stored() function.
  const Item stored = item(h, "L01_Video_1"), under = item(h, "L01_Video_2"),
             free = item(h, "L01_Video_3");
  EXPECT_FALSE(stored.selected);
  EXPECT_FALSE(stored.boxEnabled);
  EXPECT_TRUE(stored.playEnabled);
  EXPECT_TRUE(under.selected);
  EXPECT_FALSE(under.boxEnabled);
  EXPECT_FALSE(under.playEnabled);
  EXPECT_TRUE(under.barShown);
  EXPECT_FALSE(free.selected);
  EXPECT_TRUE(free.boxEnabled);
  EXPECT_FALSE(free.playEnabled);
  // Lets the held download finish before the harness and the proxy are taken down.
  proxy.release();
  ASSERT_TRUE(h.until([&] { return heard(h, "Downloaded_L01_Video_2"); }));
}

TEST_F(MenuMediaTest, ADownloadEndingOnAnotherPageShowsWhenItsPageOpens) {
  MenuHarness h(service, settings());
  h.start();
  openMedia(h);
  proxy.holdAfter(kSize / 4);
  askDownload(h, "L01_Video_3");
  ASSERT_TRUE(h.until([&] { return proxy.holding(); }));
  h.click("mcPopup_Media/pbNext");
  ASSERT_TRUE(h.until([&] { return labelOf(h, "mcPopup_Media") == "Video_1_2"; }));
  // Taken while the other download is held and compared after it has ended: the end of Video_3
  // must not change the boxes of the page that is open.
  const Item other = item(h, "L01_Video_4");
  proxy.release();
  ASSERT_TRUE(h.until([&] { return heard(h, "Downloaded_L01_Video_3"); }));
  const Item still = item(h, "L01_Video_4");
  EXPECT_EQ(still.selected, other.selected);
  EXPECT_EQ(still.boxEnabled, other.boxEnabled);
  EXPECT_EQ(still.playEnabled, other.playEnabled);
  // A parent browsing another page learns how far it came from the message, gone at the end.
  EXPECT_EQ(Runtime::get().message(), "");
  // Going back shows the page afresh, and the item that ended out of sight now has play open and
  // its box disabled.
  h.click("mcPopup_Media/pbPrev");
  ASSERT_TRUE(h.until([&] { return labelOf(h, "mcPopup_Media") == "Video_1"; }));
  const Item done = item(h, "L01_Video_3");
  EXPECT_FALSE(done.boxEnabled);
  EXPECT_TRUE(done.playEnabled);
}

TEST_F(MenuMediaTest, NextAndPrevTurnBetweenAPageAndItsSecond) {
  MenuHarness h(service, settings());
  h.start();
  struct Case {
    std::string from, button, to;
  } cases[] = {
      {"Video_1", "pbNext", "Video_1_2"},
      {"Video_1_2", "pbPrev", "Video_1"},
      // A second page has no third one.
      {"Video_1_2", "pbNext", "Video_1_2"},
      {"Audio_7_2", "pbPrev", "Audio_7"},
      {"Audio_7", "pbNext", "Audio_7_2"},
  };
  for (const auto& c : cases) {
    // Every case opens its page anew on the same menu, so it does not depend on where the case
    // before it stopped.
    openMedia(h, c.from);
    h.click("mcPopup_Media/" + c.button);
    // Where the button has nowhere to go, as with pbNext on Video_1_2, the label holds at once;
    // the checks below then make sure that the pop-up is still open on that page.
    ASSERT_TRUE(h.until([&] { return labelOf(h, "mcPopup_Media") == c.to; }))
        << c.from << " " << c.button;
    EXPECT_EQ(h.menu().mMediaLabel, c.to);
    EXPECT_TRUE(h.shown("mcPopup_Media"));
  }
}

// The click only notes the item in mToStream and asks; pbOK turns it into the address, the
// media-url setting plus the item and ".flv", and empties mToStream again.
TEST_F(MenuMediaTest, StreamingPlaysTheWebAddressOfTheItem) {
  MenuHarness h(service, settings());
  h.start();
  openMedia(h);
  h.click("mcPopup_Media/pbStream_L01_Video_2");
  ASSERT_EQ(labelOf(h, "mcPopup"), "Stream");
  EXPECT_EQ(h.menu().mToStream, "L01_Video_2");
  h.click("mcPopup/pbOK");
  EXPECT_EQ(h.menu().mVideoURL,
            "http://127.0.0.1:" + std::to_string(proxy.port()) + "/ovanmedia/L01_Video_2.flv");
  EXPECT_TRUE(h.menu().mStreaming);
  EXPECT_EQ(h.menu().mToStream, "");
  EXPECT_EQ(h.state(), "PlayVideo");
}

// The id is what follows the control's first underscore, so "cbDownload_L01_Video-1" gives
// "L01_Video-1". It goes into both a file name and a web address, so an empty id, a slash, a dot,
// a space and a percent sign are refused with an Error. The ".flv" is added later, which is why an
// id that brings its own is refused too.
TEST(MenuMediaIdTest, OnlyPlainNamesBecomeFileNamesAndAddresses) {
  EXPECT_EQ(MenuProbe::fMediaId("cbDownload_L01_Video-1"), "L01_Video-1");
  for (const char* bad : {"cbDownload_", "cbDownload", "pbPlay_../secret", "pbPlay_a/b",
                          "pbStream_a b", "pbStream_a%2f", "cbDownload_a.flv"})
    EXPECT_THROW(MenuProbe::fMediaId(bad), Error) << bad;
}

}  // namespace
