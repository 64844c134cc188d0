// The runtime's contract: modules, wrappers, signal delivery, players, timers, sounds,
// transitions, drags, store, HTTP, microphone, cursor, messages and trace. Answers are signals to
// the target given, named by the caller (none when the name is empty).
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Element.h"
#include "Value.h"
#include "VideoStream.h"
#include "cBase.h"

class cObject;

// A symbol of a loaded module, such as a cursor; empty when no loaded module has it.
struct Definition {
  std::string name;
  explicit operator bool() const { return !name.empty(); }
  bool operator==(const Definition&) const = default;
};

struct StageInfo {
  double width = 0;
  double height = 0;
  std::string orientation;  // "landscape" or "portrait"
};

// A controller class as the runtime knows it: its name (as module files give it), how it wraps
// its module's root clip, and its element factory.
struct ClassDefinition {
  std::string name;
  std::function<cObject*(const ElementPtr&)> construct;
  std::function<cObject*(const ElementPtr&)> create;

  // The definition of a controller class T with its ClassName, constructor and fCreate.
  template <class T>
  static ClassDefinition of() {
    return {T::ClassName, [](const ElementPtr& e) -> cObject* { return new T(e); },
            [](const ElementPtr& e) -> cObject* { return T::fCreate(e); }};
  }
};

using Easing = std::function<double(double vT, double vD, double vB, double vE)>;
using FormFields = std::vector<std::pair<std::string, std::string>>;

class cSys : public cBase {
 public:
  // First call: vRoot becomes the stage's root element (a new one when null).
  static void fInit(const ElementPtr& vRoot = nullptr);

  template <class T>
  static void fAddDefinition() {
    fAddDefinition(ClassDefinition::of<T>());
  }
  static void fAddDefinition(const ClassDefinition& vClass);
  static Definition fGetDefinition(const std::string& vName);
  static bool fGetSymbol(const std::string& vName);

  // vClass empty: the class that the module file names.
  static void fStartModule(const std::string& vClass, const std::string& vFile,
                           const std::string& vMode = StartAs_Goto, cObject* vCaller = nullptr,
                           const std::string& vSignal = "");
  static void fEndModule(const Value& vData = {});
  static void fExit();
  static void fStartLoader(cObject* vTarget, const std::string& vSignal, const std::string& vFile);
  // The location a module root element was loaded from; "" for other elements.
  static std::string fGetUrl(const Element& vElement);

  // Wrappers: the runtime owns every registered wrapper.
  static cObject* fCreate(const ElementPtr& vElement);
  static void fAddObject(cObject* vObject, const ElementPtr& vElement);
  static void fRemoveObject(cObject* vObject, const ElementPtr& vElement);
  static cObject* fGetObject(const Element* vElement);
  static ElementPtr fGetElement(const cObject* vObject);
  static void fDisableDtor(bool vFlag);
  // A new element of vKind, in no tree and with no wrapper, for a control that makes its own
  // parts (the carousel's item container).
  static ElementPtr fNewElement(ElementKind vKind);

  static void fDispatch(cObject* vTarget, const std::string& vSignal, const Value& vData = {},
                        bool vDeferred = false);

  // vFrom and vTo are frame numbers or labels. vTo null: move to vFrom and answer once that
  // frame's children exist and are wrapped. vPlayOn: play on from where the clip stands.
  static void fStartPlayer(cObject* vTarget, const std::string& vSignal, const ElementPtr& vClip,
                           const Value& vFrom, const Value& vTo = {}, bool vPlayOn = false);
  static void fEndPlayer(const ElementPtr& vClip = nullptr);

  // vCount 0: until ended; vFirstDelay below 0: the same as vMs.
  static void fStartTimer(cObject* vTarget, const std::string& vSignal, double vMs, int vCount = 1,
                          double vFirstDelay = -1);
  static void fEndTimer(cObject* vTarget = nullptr, const std::string& vSignal = "");

  static constexpr int Repeat_Forever = 2147483647;
  static void fStartSound(cObject* vTarget, const std::string& vSignal,
                          const std::vector<std::string>& vNames, int vRepeats = 1);
  static void fStartSound(cObject* vTarget, const std::string& vSignal, const std::string& vName,
                          int vRepeats = 1) {
    fStartSound(vTarget, vSignal, std::vector<std::string>{vName}, vRepeats);
  }
  static void fEndSound(cObject* vTarget = nullptr, const std::string& vSignal = "");

  // Moves a numeric property of vObject (set through cObject::fSetNumber).
  static void fStartTransit(cObject* vTarget, const std::string& vSignal, cObject* vObject,
                            const std::string& vProperty, const Easing& vEasing, double vFrom,
                            double vTo, double vMs);
  static void fEndTransit(cObject* vTarget = nullptr, const std::string& vSignal = "");

  static void fStartDrag(cObject* vTarget, const std::string& vDrag, const std::string& vDrop,
                         const Definition& vCursor, cObject* vElement);
  static void fEndDrag();
  static cObject* pDrag();
  static Point pDragOldPos();
  static Point pDragOffset();

  // The store: vValue null deletes the key; an absent key reads null.
  static void fSetData(const std::string& vKey, const Json& vValue = {});
  static Json fGetData(const std::string& vKey);

  // Progress data: the percentage; done data: text or bytes; a failure answers vDone + "-ERROR".
  // Bytes with a name go to the file vName of private storage, whole or not at all (a cut one
  // resumes on the next call); done data is then the size of the file, which already stands.
  static void fStartURLLoader(cObject* vTarget, const std::string& vProgress,
                              const std::string& vDone, const std::string& vUrl, bool vAsBytes,
                              const std::string& vName, const FormFields& vFields);

  // Records into vFile in private storage for at most vMs; the signal "SetupMic" with an empty
  // file checks the microphone and answers a SetupMic_ code.
  static void fStartMic(cObject* vTarget, const std::string& vSignal, const std::string& vFile = "",
                        double vMs = 0);
  static void fEndMic();

  // A video stream whose status events answer vStatus (data: the event's code) and whose
  // metadata answers vMetaData (data: a JSON record).
  static std::shared_ptr<VideoStream> fNewVideoStream(cObject* vTarget, const std::string& vStatus,
                                                      const std::string& vMetaData);

  static void fSetCursor(const Definition& vCursor);
  static void fSetMessage(const std::string& vText, double vMs);
  static void fTrace(const std::string& vText);

  // A setting of the player ("endpoint", "media-url", "shared-key", "storage", "home",
  // "test-prefix"...); "" when unknown.
  static std::string fGetSetting(const std::string& vName);
  // The program's private storage folder.
  static std::string pStorage() { return fGetSetting("storage"); }

  static ElementPtr pOver();
  static ElementPtr pDown();
  static Point pMousePos();
  static std::string pPlatform();
  static StageInfo pStage();

  // The host of a tablet or phone: the screen's orientation ("landscape" or "portrait"), staying
  // awake while the program runs, the audio mode ("ambient": the device's other sounds mix in)
  // and opening a link of the platform (the store's page). A desktop host only keeps them.
  static void fSetOrientation(const std::string& vOrientation);
  static void fKeepAwake(bool vAwake);
  static void fSetAudioMode(const std::string& vMode);
  static void fOpenUrl(const std::string& vUrl);

  // Milliseconds on the loop's clock since the run began: what every wait reads, so that a
  // duration measured with it follows the virtual clock in tests.
  static double pTimer();

  // The one uniform source in [0, 1); tests may seed it, the program never does.
  static double fRandom();
  static void fSeedRandom(unsigned vSeed);

  // Called as an object dies: nothing queued or running may reach it afterwards.
  static void fForget(cObject* vObject);
};
