// The menu's level media: the media pop-up's pages and download boxes, the network rule that
// gates every download and stream, the downloads into private storage with their progress, and
// what the video screen is handed to play.
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <utility>

#include "Error.h"
#include "cButton.h"
#include "cDevice.h"
#include "cMovieClip.h"
#include "cOvan_Menu.h"
#include "cScrollView.h"
#include "cString.h"

namespace {

const std::string kDownloading = "Downloading_";
const std::string kDownloaded = "Downloaded_";
const std::string kFailed = "-ERROR";

std::string mediaFile(const std::string& vMedia) {
  return vMedia + ".flv";
}

void setEnabled(const Handle& vControl, bool vEnabled) {
  if (auto* d = vControl.as<cDisplayObject>()) d->pEnabled(vEnabled);
}

void setSelected(const Handle& vBox, bool vSelected) {
  if (auto* b = vBox.as<cButton>()) b->pSelected(vSelected);
}

}  // namespace

// The identifier goes into a file name and a URL: letters, digits, "_" and "-" only.
std::string cOvan_Menu::fMediaId(const std::string& vName) {
  const std::string m = cString::fSuffix(vName);
  const bool plain = !m.empty() && std::all_of(m.begin(), m.end(), [](unsigned char c) {
    return std::isalnum(c) || c == '_' || c == '-';
  });
  if (!plain || m == vName) throw Error("cOvan_Menu: " + vName + " names no media identifier");
  return m;
}

bool cOvan_Menu::fMediaStored(const std::string& vMedia) {
  std::error_code ec;
  return std::filesystem::exists(std::filesystem::path(cSys::pStorage()) / mediaFile(vMedia), ec);
}

bool cOvan_Menu::fDownloading(const std::string& vMedia) const {
  return std::find(mDownloadList.begin(), mDownloadList.end(), vMedia) != mDownloadList.end();
}

// The page's controls stand in its scroll view's content clip when it has one.
cSprite* cOvan_Menu::fMediaPage() {
  Handle view = mPopupMedia->fGetChild("svContent", false);
  auto* scroll = view.as<cScrollView>();
  if (!scroll) return mPopupMedia;
  if (!scroll->pContent()) scroll->pContent(mPopupMedia->fGetChild("mcContent"));
  auto* content = scroll->pContent().as<cSprite>();
  if (!content) throw Error("cOvan_Menu: svContent of the media pop-up has no content clip");
  return content;
}

void cOvan_Menu::fShowMedia() {
  if (mPopupMedia->pCurrentLabel() != mMediaLabel) {
    mPopupMedia->pVisible(false);
    fMoveTo(mPopupMedia, mMediaLabel);
    return;
  }
  for (const Handle& box : fMediaPage()->fGetChildList("cbDownload_"))
    fShowMediaItem(fMediaId(box.element()->name()));
  mPopupActivity->pVisible(false);
  mPopupMedia->pVisible(true);
  mPopup->pVisible(false);
  mVideoPlayer->pVisible(false);
  mMap->pVisible(true);
  fShow("mcLoading_Portrait", false);
  fShow("mcLoading_Landscape", false);
  fShow("pbSignOut", true);
}

// The box and play button of vMedia as they stand, where the page the pop-up stands at has
// them: stored (play), under way (the box held, its bar filling) or neither (the box free).
void cOvan_Menu::fShowMediaItem(const std::string& vMedia) {
  cSprite* page = fMediaPage();
  Handle box = page->fGetChild("cbDownload_" + vMedia, false);
  if (!box) return;
  const bool stored = fMediaStored(vMedia);
  const bool under = !stored && fDownloading(vMedia);
  setSelected(box, under);
  setEnabled(box, !stored && !under);
  setEnabled(page->fGetChild("pbPlay_" + vMedia), stored);
  fShowMediaProgress(page, vMedia);
}

// The bar of a download box fills as the bytes come; artwork without one shows none.
void cOvan_Menu::fShowMediaProgress(cSprite* vPage, const std::string& vMedia) {
  Handle bar = vPage->fGetChild("mcProgress_" + vMedia, false);
  if (!bar) return;
  auto it = mDownloadPercent.find(vMedia);
  const bool under = it != mDownloadPercent.end() && !fMediaStored(vMedia);
  bar.element()->setVisible(under);
  if (ElementPtr fill = bar.element()->childByName("xFill"))
    fill->setScaleX(under ? std::clamp(it->second, 0.0, 100.0) / 100 : 0);
}

bool cOvan_Menu::fOnMediaClick(const Handle& vTarget) {
  const std::string name = vTarget.element()->name();
  if (cString::fIsPrefix(name, "pbVideo_") || cString::fIsPrefix(name, "pbAudio_")) {
    mMediaLabel = name.substr(2);
  } else if (name == "pbNext") {
    // The second page has no third one.
    if (!mMediaLabel.ends_with("_2")) mMediaLabel += "_2";
  } else if (name == "pbPrev") {
    if (mMediaLabel.ends_with("_2")) mMediaLabel.resize(mMediaLabel.size() - 2);
  } else if (cString::fIsPrefix(name, "cbDownload_")) {
    const std::string m = fMediaId(name);
    setSelected(vTarget, false);
    mToDownload = m;
    fShowPopup(cDevice::pMediaAllowed() ? "Download" : "Wifi");
    return true;
  } else if (cString::fIsPrefix(name, "pbPlay_")) {
    mVideoURL =
        "file://" + (std::filesystem::path(cSys::pStorage()) / mediaFile(fMediaId(name))).string();
    mStreaming = false;
    pState(State_GoVideo);
    return true;
  } else if (cString::fIsPrefix(name, "pbStream_")) {
    mToStream = fMediaId(name);
    fShowPopup(cDevice::pMediaAllowed() ? "Stream" : "Wifi");
    return true;
  } else {
    return false;
  }
  pState(State_GoMedia);
  return true;
}

bool cOvan_Menu::fOnMediaAnswer(const std::string& vButton, const std::string& vLabel) {
  if (vLabel == "Download" && vButton == "pbYes" && !mToDownload.empty()) {
    fStartDownload(std::exchange(mToDownload, ""));
  } else if (vLabel == "Download" && vButton == "pbNo") {
    mToDownload.clear();
  } else if (vLabel == "Wifi" && vButton == "pbOK") {
    mToDownload.clear();
    mToStream.clear();
  } else if (vLabel == "Stream" && vButton == "pbOK" && !mToStream.empty()) {
    mVideoURL = cSys::fGetSetting("media-url") + mediaFile(std::exchange(mToStream, ""));
    mStreaming = true;
    mPopup->pVisible(false);
    pState(State_GoVideo);
    return true;
  } else {
    return false;
  }
  mPopup->pVisible(false);
  return true;
}

void cOvan_Menu::fStartDownload(const std::string& vMedia) {
  // The network may have changed while the question stood.
  if (!cDevice::pMediaAllowed()) {
    fShowPopup("Wifi");
    return;
  }
  // One download per file: a second one would write into the same partial file.
  if (fDownloading(vMedia) || fMediaStored(vMedia)) return;
  mDownloadList.push_back(vMedia);
  mDownloadPercent[vMedia] = 0;
  fShowMediaItem(vMedia);
  cSys::fStartURLLoader(this, kDownloading + vMedia, kDownloaded + vMedia,
                        cSys::fGetSetting("media-url") + mediaFile(vMedia), true, mediaFile(vMedia),
                        {});
}

bool cOvan_Menu::fOnMediaSignal(const std::string& vSignal, const Value& vData) {
  if (cString::fIsPrefix(vSignal, kDownloading)) {
    const std::string m = vSignal.substr(kDownloading.size());
    mDownloadPercent[m] = vData.asNumber();
    fShowMediaItem(m);
    fTellProgress(m);
    return true;
  }
  if (!cString::fIsPrefix(vSignal, kDownloaded)) return false;
  const bool failed =
      vSignal.ends_with("ERROR") && vSignal.size() > kDownloaded.size() + kFailed.size();
  // The identifier: between the first underscore and the failure's six last characters.
  const std::string m =
      failed
          ? vSignal.substr(kDownloaded.size(), vSignal.size() - kDownloaded.size() - kFailed.size())
          : vSignal.substr(kDownloaded.size());
  std::erase(mDownloadList, m);
  mDownloadPercent.erase(m);
  if (failed)
    cSys::fTrace("cOvan_Menu: the download of " + m +
                 " failed: " + (vData.isText() ? vData.asText() : std::string()));
  if (xProgressShown == m) {
    cSys::fSetMessage("", 0);
    xProgressShown.clear();
  }
  fShowMediaItem(m);
  return true;
}

// The box's own bar tells a parent how far a download has come; the runtime's message does
// only while the media pop-up shows a page without that box, and never over a child's map or
// game.
void cOvan_Menu::fTellProgress(const std::string& vMedia) {
  if (mPopupMedia->pVisible() && !fMediaPage()->fGetChild("mcProgress_" + vMedia, false)) {
    xProgressShown = vMedia;
    cSys::fSetMessage(
        "Downloading... " + std::to_string(static_cast<int>(mDownloadPercent[vMedia])) + "%",
        10000);
  } else if (xProgressShown == vMedia) {
    cSys::fSetMessage("", 0);
    xProgressShown.clear();
  }
}
