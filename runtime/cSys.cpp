// cSys: the contract's static calls, each handed to the one runtime.
#include "cSys.h"

#include <cmath>
#include <filesystem>
#include <utility>

#include "Error.h"
#include "Runtime.h"
#include "VideoPlayback.h"
#include "cObject.h"

namespace {
// Throws until the runtime has started, so the calls that go through here need no check of their
// own. fInit, fNewElement and fForget ask Runtime::get() directly and so do not throw for that
// reason.
Runtime& rt() {
  Runtime& r = Runtime::get();
  if (!r.started()) throw Error("cSys used before fInit");
  return r;
}

// The password digest goes to protected storage where the platform has one.
bool secretKey(const std::string& vKey) {
  // The match is on the ending alone: "userxPassword" and "xPassword" itself count, "xPasswordOld"
  // does not. The size test must come first, since the unsigned subtraction would wrap for a
  // shorter key and compare would throw.
  static const std::string kSuffix = "xPassword";
  return vKey.size() >= kSuffix.size() &&
         vKey.compare(vKey.size() - kSuffix.size(), kSuffix.size(), kSuffix) == 0;
}

// Null stands both for no backend and for one that is not available now, so callers have a single
// test before they turn to the ordinary store.
SecretBackend* secrets() {
  SecretBackend* s = rt().secrets();
  return s && s->available() ? s : nullptr;
}

// The store, opened at its first use; a damaged file it had to set aside is told once.
Store& store() {
  Store& s = rt().store();
  if (auto notice = s.takeNotice()) rt().trace(*notice);
  return s;
}
}  // namespace

// A runtime that was started before keeps its own settings and clock; only one not yet started
// gets the default settings and the real clock. A second call therefore restarts nothing and
// merely adds another root. The start comes first because the root is hung below the runtime's
// stage root.
void cSys::fInit(const ElementPtr& vRoot) {
  Runtime& r = Runtime::get();
  if (!r.started()) r.start(Settings(), std::make_unique<RealClock>());
  if (vRoot) r.stageRoot()->addChildAt(vRoot, -1);
}

void cSys::fAddDefinition(const ClassDefinition& vClass) {
  rt().registerClass(vClass);
}

// The Definition carries just the name, not the symbol found. An unknown name gives an empty
// Definition instead of an error.
Definition cSys::fGetDefinition(const std::string& vName) {
  return rt().findSymbol(vName) ? Definition{vName} : Definition{};
}

// True for a sound as well as for a symbol. findSound tells a miss by throwing Error, so its
// result is ignored and the symbols are asked in the catch. Before fInit the rt() inside the catch
// throws again, and that error does reach the caller.
bool cSys::fGetSymbol(const std::string& vName) {
  try {
    rt().findSound(vName);
    return true;
  } catch (const Error&) {
    return rt().findSymbol(vName) != nullptr;
  }
}

void cSys::fStartModule(const std::string& vClass, const std::string& vFile,
                        const std::string& vMode, cObject* vCaller, const std::string& vSignal) {
  rt().startModule(vClass, vFile, vMode, vCaller, vSignal);
}

void cSys::fEndModule(const Value& vData) {
  rt().endModule(vData);
}
void cSys::fExit() {
  rt().exit();
}

void cSys::fStartLoader(cObject* vTarget, const std::string& vSignal, const std::string& vFile) {
  rt().startLoader(vTarget, vSignal, vFile);
}

std::string cSys::fGetUrl(const Element& vElement) {
  // The cast is unchecked: an Element handed to cSys must really be a Node, as those from
  // fNewElement are.
  return static_cast<const Node&>(vElement).url;
}

cObject* cSys::fCreate(const ElementPtr& vElement) {
  return rt().create(vElement);
}
void cSys::fAddObject(cObject* vObject, const ElementPtr& vElement) {
  rt().addObject(vObject, vElement);
}
void cSys::fRemoveObject(cObject* vObject, const ElementPtr& vElement) {
  rt().removeObject(vObject, vElement);
}
cObject* cSys::fGetObject(const Element* vElement) {
  // A null element stays null through the cast and is passed on as such.
  return rt().objectOf(static_cast<const Node*>(vElement));
}
ElementPtr cSys::fGetElement(const cObject* vObject) {
  return rt().elementOf(vObject);
}
ElementPtr cSys::fNewElement(ElementKind vKind) {
  // Skips the started check, so that an element can be made before fInit, such as the root that is
  // handed to it.
  return std::make_shared<Node>(vKind, nullptr, nullptr, &Runtime::get());
}

void cSys::fDisableDtor(bool vFlag) {
  rt().disableDtor(vFlag);
}

void cSys::fDispatch(cObject* vTarget, const std::string& vSignal, const Value& vData,
                     bool vDeferred) {
  rt().dispatch(vTarget, vSignal, vData, vDeferred);
}

void cSys::fStartPlayer(cObject* vTarget, const std::string& vSignal, const ElementPtr& vClip,
                        const Value& vFrom, const Value& vTo, bool vPlayOn) {
  rt().startPlayer(vTarget, vSignal, vClip, vFrom, vTo, vPlayOn);
}
void cSys::fEndPlayer(const ElementPtr& vClip) {
  rt().endPlayer(static_cast<const Node*>(vClip.get()));
}

void cSys::fStartTimer(cObject* vTarget, const std::string& vSignal, double vMs, int vCount,
                       double vFirstDelay) {
  rt().startTimer(vTarget, vSignal, vMs, vCount, vFirstDelay);
}
void cSys::fEndTimer(cObject* vTarget, const std::string& vSignal) {
  rt().endTimer(vTarget, vSignal);
}

void cSys::fStartSound(cObject* vTarget, const std::string& vSignal,
                       const std::vector<std::string>& vNames, int vRepeats) {
  rt().startSound(vTarget, vSignal, vNames, vRepeats);
}
void cSys::fEndSound(cObject* vTarget, const std::string& vSignal) {
  rt().endSound(vTarget, vSignal);
}

void cSys::fStartTransit(cObject* vTarget, const std::string& vSignal, cObject* vObject,
                         const std::string& vProperty, const Easing& vEasing, double vFrom,
                         double vTo, double vMs) {
  rt().startTransit(vTarget, vSignal, vObject, vProperty, vEasing, vFrom, vTo, vMs);
}
void cSys::fEndTransit(cObject* vTarget, const std::string& vSignal) {
  rt().endTransit(vTarget, vSignal);
}

void cSys::fStartDrag(cObject* vTarget, const std::string& vDrag, const std::string& vDrop,
                      const Definition& vCursor, cObject* vElement) {
  rt().startDrag(vTarget, vDrag, vDrop, vCursor, vElement);
}
void cSys::fEndDrag() {
  rt().endDrag();
}
cObject* cSys::pDrag() {
  return rt().dragObject();
}
Point cSys::pDragOldPos() {
  return rt().dragOldPos();
}
Point cSys::pDragOffset() {
  return rt().dragOffset();
}

void cSys::fSetData(const std::string& vKey, const Json& vValue) {
  // The backend is looked up only for a secret key. An ordinary key, or a secret without available
  // protected storage, leaves s null and goes straight to the ordinary store below.
  if (SecretBackend* s = secretKey(vKey) ? secrets() : nullptr) {
    // Once the secret is protected, no copy stays in the ordinary store.
    if (vValue.isNull()) {
      // Removed from both places, because an earlier save may have gone to the ordinary store
      // while protected storage was missing or refused it.
      s->remove(vKey);
      store().remove(vKey);
      return;
    }
    // The ordinary copy goes only after protected storage has accepted the value. In the reverse
    // order a refusal would leave a moment with the secret stored nowhere.
    if (s->set(vKey, vValue.dump())) {
      store().remove(vKey);
      return;
    }
    // Told once: the log should say where the secrets are, not grow by a line per sign-in.
    static bool told = false;
    // exchange answers the old flag and sets it in one step. The flag is static, so after the
    // first refusal later ones stay silent for the whole process, whatever their key.
    if (!std::exchange(told, true))
      rt().trace("store: protected storage refused a secret; kept in the ordinary store");
  }
  // Null deletes the key instead of storing the text of a null; other values are kept as JSON
  // text, which fGetData parses again.
  if (vValue.isNull())
    store().remove(vKey);
  else
    store().set(vKey, vValue.dump());
}

Json cSys::fGetData(const std::string& vKey) {
  std::optional<std::string> text;
  if (SecretBackend* s = secretKey(vKey) ? secrets() : nullptr) text = s->get(vKey);
  // A secret is looked for here too, since fSetData falls back to this store when protected
  // storage cannot take it.
  if (!text) text = store().get(vKey);
  if (!text) return {};
  try {
    return Json::parse(*text);
  } catch (const Error&) {
    // A value that no longer reads as JSON counts as absent; it is left in place, not lost.
    rt().trace("store: unreadable value under " + vKey);
    // The caller gets the same answer as for a missing key; only the trace tells the two apart.
    return {};
  }
}

// Answers come as deferred signals: vProgress while loading, then vDone with the result or vDone +
// "-ERROR" with a text. The arguments choose the result: vAsBytes with vName gives the size of the
// file written, vAsBytes alone gives the bytes, and otherwise the body comes as a string. A vName
// without vAsBytes is ignored.
void cSys::fStartURLLoader(cObject* vTarget, const std::string& vProgress, const std::string& vDone,
                           const std::string& vUrl, bool vAsBytes, const std::string& vName,
                           const FormFields& vFields) {
  Runtime& r = rt();
  // A named binary answer is a file of private storage: a plain name, never a path.
  const bool toFile = vAsBytes && !vName.empty();
  // Checked before the backend is asked for, so a bad name throws even without a network. The zero
  // character is refused because a C file call would end the path there: "a\0b" would open "a".
  if (toFile && (vName == "." || vName == ".." || vName.find('/') != std::string::npos ||
                 vName.find('\\') != std::string::npos || vName.find('\0') != std::string::npos))
    throw Error("cSys.fStartURLLoader() bad file name \"" + vName + "\"");
  HttpBackend* http = r.http();
  if (!http) {
    r.dispatch(vTarget, vDone + "-ERROR", Value("no network"), true);
    return;
  }
  HttpBackend::Request req;
  req.url = vUrl;
  req.asBytes = vAsBytes;
  req.fields = vFields;
  if (toFile) {
    std::error_code ec;
    // The error code keeps a failure here from throwing. The load still goes on, and req.done
    // looks at whether the file is there.
    std::filesystem::create_directories(r.privateStorage(), ec);
    req.file = (std::filesystem::path(r.privateStorage()) / vName).string();
  }
  // The backend reports on the loop thread; the target may be gone by then, and then the
  // answer goes nowhere.
  auto target = r.loaderTarget(vTarget);
  // The callbacks outlive this call, so they capture copies and no references to the arguments.
  // They read *target when the answer comes, not now. An empty vProgress means that no progress is
  // signalled.
  req.progress = [target, vProgress](double pct) {
    if (!vProgress.empty()) Runtime::get().dispatch(*target, vProgress, Value(pct), true);
  };
  // The file path is copied into the callback because req itself is moved away into start. An
  // empty path marks an answer that stays in memory.
  req.done = [target, vDone, vAsBytes, file = req.file](bool ok, Bytes body, std::string error) {
    Runtime& rr = Runtime::get();
    std::error_code ec;
    // With an error code file_size does not throw but returns a meaningless huge number, so ec has
    // to be tested before size is used. A failed load is told first, with the backend's own error,
    // whatever the file's state.
    const auto size = file.empty() ? 0 : std::filesystem::file_size(file, ec);
    if (!ok)
      rr.dispatch(*target, vDone + "-ERROR", Value(error), true);
    else if (!file.empty() && ec)
      // A backend that keeps answers in memory wrote no file: nothing counts as downloaded.
      rr.dispatch(*target, vDone + "-ERROR", Value(std::string("no file was written")), true);
    else if (!file.empty())
      // The file already stands in private storage: the answer is its size.
      rr.dispatch(*target, vDone, Value(static_cast<double>(size)), true);
    else if (vAsBytes)
      rr.dispatch(*target, vDone, Value(std::move(body)), true);
    else
      rr.dispatch(*target, vDone, Value(std::string(body.begin(), body.end())), true);
  };
  http->start(std::move(req));
}

void cSys::fStartMic(cObject* vTarget, const std::string& vSignal, const std::string& vFile,
                     double vMs) {
  Runtime& r = rt();
  // The setup signal without a file name only checks the microphone and records nothing; vMs plays
  // no part. A missing backend is answered as a result too, not thrown. The same signal with a
  // file name goes on to a recording.
  if (vSignal == Signal_SetupMic && vFile.empty()) {
    MicBackend* mic = r.mic();
    r.dispatch(vTarget, vSignal, Value(mic ? mic->check(r.privateStorage()) : SetupMic_ErrorNoMic),
               true);
    return;
  }
  // A recording is a plain file name in private storage.
  if (vFile.empty() || vFile == "." || vFile == ".." || vFile.find('/') != std::string::npos ||
      vFile.find('\\') != std::string::npos || vFile.find('\0') != std::string::npos)
    throw Error("cSys.fStartMic() bad file name \"" + vFile + "\"");
  r.startMic(vTarget, vSignal, r.privateStorage() + "/" + vFile, vMs);
}
void cSys::fEndMic() {
  rt().endMic();
}

std::shared_ptr<VideoStream> cSys::fNewVideoStream(cObject* vTarget, const std::string& vStatus,
                                                   const std::string& vMetaData) {
  return std::make_shared<VideoPlayback>(rt(), vTarget, vStatus, vMetaData);
}

void cSys::fSetCursor(const Definition& vCursor) {
  rt().setCursor(vCursor);
}
void cSys::fSetMessage(const std::string& vText, double vMs) {
  rt().setMessage(vText, vMs);
}
void cSys::fTrace(const std::string& vText) {
  rt().trace(vText);
}

std::string cSys::fGetSetting(const std::string& vName) {
  return rt().settings().get(vName);
}

ElementPtr cSys::pOver() {
  return rt().over();
}
ElementPtr cSys::pDown() {
  return rt().down();
}
Point cSys::pMousePos() {
  return rt().mouse();
}
std::string cSys::pPlatform() {
  return rt().settings().get("platform");
}

// Splits the "screen" setting at its first x: "800x1280" gives width 800, height 1280 and
// portrait. Without an x the default of 1024 by 768 stands.
StageInfo cSys::pStage() {
  std::string s = rt().settings().get("screen");
  StageInfo info{1024, 768, "landscape"};
  auto x = s.find('x');
  if (x != std::string::npos) {
    try {
      info.width = std::stod(s.substr(0, x));
      info.height = std::stod(s.substr(x + 1));
    } catch (const std::exception&) {
      // Resets all of it, as the width may already be set when the height fails: "800x" would
      // otherwise answer 800 by 768.
      info = {1024, 768, "landscape"};
    }
  }
  // Derived from the size alone, not from what fSetOrientation recorded. A square screen counts as
  // landscape.
  info.orientation = info.width >= info.height ? "landscape" : "portrait";
  return info;
}

// This call and the next three only record the request in the runtime's host state. Opened
// addresses are appended to a list, while orientation, wakefulness and audio mode each keep the
// last value set.
void cSys::fSetOrientation(const std::string& vOrientation) {
  rt().host().orientation = vOrientation;
}
void cSys::fKeepAwake(bool vAwake) {
  rt().host().keepAwake = vAwake;
}
void cSys::fSetAudioMode(const std::string& vMode) {
  rt().host().audioMode = vMode;
}
void cSys::fOpenUrl(const std::string& vUrl) {
  rt().host().openedUrls.push_back(vUrl);
}

double cSys::pTimer() {
  // The time of the clock given to Runtime::start, so under a virtual clock this follows that
  // clock and not the machine's.
  return rt().clock().now();
}

double cSys::fRandom() {
  return rt().random();
}
void cSys::fSeedRandom(unsigned vSeed) {
  rt().seedRandom(vSeed);
}

void cSys::fForget(cObject* vObject) {
  // Avoids rt(), whose throw would end the process if it left a destructor. Before the start the
  // call does nothing.
  Runtime& r = Runtime::get();
  if (r.started()) r.forget(vObject);
}
