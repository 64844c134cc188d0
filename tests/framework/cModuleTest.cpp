// Module controllers: the element factory, clicks stopping at modules, the module buttons and
// the location readers.
#include "cModule.h"

#include "Error.h"
#include "Runtime.h"
#include "Scene.h"
#include "cString.h"

namespace {
// What the recording wrappers heard: "<receiver>:<signal>:<target>[:<text data>]".
std::vector<std::string> gHeard;

std::string heard(cObject* vReceiver, cObject* vTarget, const std::string& vSignal,
                  const Value& vData) {
  // The handles let a missing target be tested before its element is asked for its name; a null
  // pointer is logged as "?".
  Handle r(vReceiver), t(vTarget);
  // A module's root element has no name of its own.
  auto name = [](const Handle& h) -> std::string {
    if (!h) return "?";
    return h.element()->name().empty() ? "Main" : h.element()->name();
  };
  std::string line = name(r) + ":" + vSignal + ":" + name(t);
  // Only text data is written out, so a signal carrying another kind of value logs the same line
  // as one carrying none.
  if (vData.isText()) line += ":" + vData.asText();
  return line;
}

// Logs a signal before the base class handles it and returns the base class's answer unchanged, so
// recording does not alter how far the signal travels.
class Recorder : public cMovieClip {
 public:
  using cMovieClip::cMovieClip;
  bool fOnSignal(cObject* vTarget, const std::string& vSignal, const Value& vData) override {
    // Rendering and mouse movement are left out because the tests compare the whole log with an
    // exact list.
    if (vSignal != Signal_Render && vSignal != "MouseMove")
      gHeard.push_back(heard(this, vTarget, vSignal, vData));
    return cMovieClip::fOnSignal(vTarget, vSignal, vData);
  }
};

// A module controller that records what reaches it; "mcRec" elements become Recorders.
class cRecModule : public cModule {
 public:
  // Tests pass this same text to start() as its third argument when the root module is to be a
  // cRecModule.
  static inline const std::string ClassName = "cRecModule";
  using cModule::cModule;
  // Adds one case in front of the standard factory. The root's factory also serves elements inside
  // a nested module: mcRecIn below moSub becomes a Recorder although moSub itself is a plain
  // cModule.
  static cObject* fCreate(const ElementPtr& e) {
    // This check has to come first, since "mcRec" also begins with "mc" and cModule::fCreate()
    // would return an ordinary clip that records nothing.
    if (cString::fIsPrefix(e->name(), "mcRec")) return new Recorder(e);
    return cModule::fCreate(e);
  }
  bool fOnSignal(cObject* vTarget, const std::string& vSignal, const Value& vData) override {
    // A module's "Start" is dropped as well, so the log holds only what a test provokes.
    if (vSignal != Signal_Render && vSignal != "MouseMove" && vSignal != "Start")
      gHeard.push_back(heard(this, vTarget, vSignal, vData));
    return cModule::fOnSignal(vTarget, vSignal, vData);
  }
};

// Adds no behaviour. It is a distinct type, so a cast can show which class the factory made.
class Special : public cMovieClip {
 public:
  using cMovieClip::cMovieClip;
};

class cModuleTest : public SceneTest {
 protected:
  // The definition is registered before a test calls start() with that class name. The log is
  // global and outlives each fixture, so it is emptied here.
  cModuleTest() {
    cSys::fAddDefinition<cRecModule>();
    gHeard.clear();
  }
  // Keeps the order of arrival, so the result reads as the click's path upwards. The colons on
  // both sides match the signal field rather than a name that happens to contain "Click".
  std::vector<std::string> heardClicks() {
    std::vector<std::string> out;
    for (const auto& h : gHeard)
      if (h.find(":Click:") != std::string::npos) out.push_back(h);
    return out;
  }
};
}  // namespace

TEST_F(cModuleTest, TheFactoryWrapsByTheFirstTwoLettersOfTheName) {
  struct Case {
    const char* name;
    const char* type;
    const char* wrapper;  // "clip", "module", "plain", or "" for none
  } cases[] = {
      {"mcPart_1", "clip", "clip"}, {"moSub", "clip", "module"},
      {"pbQuit", "clip", "clip"},   {"hsSpot", "clip", "clip"},
      {"cbBox", "clip", "clip"},    {"rbOption_1", "clip", "clip"},
      {"sbBar", "clip", "clip"},    {"svView", "clip", "clip"},
      {"crRound", "clip", "clip"},  {"tfInput_email", "text", "plain"},
      {"ctText", "text", "plain"},  {"xBase", "clip", ""},
      {"Mc_x", "clip", ""},         {"m", "clip", ""},
      {"abc", "text", ""},
  };
  std::string children;
  for (const auto& c : cases)
    children += std::string(children.empty() ? "" : ",") + R"({"name":")" + c.name +
                R"(","type":")" + c.type + R"("})";
  // The unnamed clip goes in last so that the final check can find it by position, as it has no
  // name to look up.
  start(children + R"(,{"type":"clip"})");
  for (const auto& c : cases) {
    cObject* w = wrapperOf(c.name);
    std::string want = c.wrapper;
    if (want.empty()) {
      EXPECT_EQ(w, nullptr) << c.name;
    } else if (want == "module") {
      EXPECT_NE(dynamic_cast<cModule*>(w), nullptr) << c.name;
    } else if (want == "clip") {
      EXPECT_NE(dynamic_cast<cMovieClip*>(w), nullptr) << c.name;
      EXPECT_EQ(dynamic_cast<cModule*>(w), nullptr) << c.name;
    } else {
      EXPECT_NE(dynamic_cast<cDisplayObject*>(w), nullptr) << c.name;
      // A text wrapper must be a display object but not a container.
      EXPECT_EQ(dynamic_cast<cSprite*>(w), nullptr) << c.name;
    }
  }
  auto root = mRoot;
  EXPECT_EQ(cSys::fGetObject(root->childAt(root->numChildren() - 1).get()), nullptr)
      << "an unnamed element gets no wrapper";
}

// The wrappers are made while start() builds the scene, so the error comes out of start() itself.
// ADD_FAILURE() records a missing error without leaving the test, and the remaining cases still
// run.
TEST_F(cModuleTest, AFactoryPrefixOnTheWrongKindRaisesAnErrorNamingElementAndKind) {
  struct Case {
    const char* child;
    const char* message;
  } cases[] = {
      {R"({"name":"tfName","type":"clip"})",
       "cModule.fCreate() tfName must be a text element, not a timeline clip"},
      {R"({"name":"mcLabel","type":"text","text":"x"})",
       "cModule.fCreate() mcLabel must be a timeline clip, not a text element"},
      {R"({"name":"pbShape","type":"shape","path":"M0 0 H1 V1 Z"})",
       "cModule.fCreate() pbShape must be a timeline clip, not a shape"},
  };
  for (const auto& c : cases) {
    try {
      start(c.child);
      ADD_FAILURE() << c.child;
    } catch (const Error& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
  }
}

// Registering a known prefix replaces its row ("pb"), and an unknown one adds a row ("zz"); "mc"
// must stay as it was. The checks are EXPECTs, so a failed one still reaches the lines that put
// the table back.
TEST_F(cModuleTest, ControlClassesFillTheirRowsOfTheTable) {
  cModule::registerPrefix<Special>("pb", ElementKind::Clip);
  cModule::registerPrefix<Special>("zz", ElementKind::Clip);
  start(
      R"({"name":"pbOk","type":"clip"},{"name":"zzNew","type":"clip"},{"name":"mcA","type":"clip"})");
  EXPECT_NE(wrapper<Special>("pbOk"), nullptr);
  EXPECT_NE(wrapper<Special>("zzNew"), nullptr);
  EXPECT_EQ(wrapper<Special>("mcA"), nullptr);
  // The table outlasts this test, so "pb" gets its ordinary class again. "zz" is given a maker
  // that returns null, which leaves such elements without a wrapper, as before.
  cModule::registerPrefix<cMovieClip>("pb", ElementKind::Clip);
  cModule::registerPrefix("zz", ElementKind::Clip,
                          [](const ElementPtr&) -> cDisplayObject* { return nullptr; });
}

TEST_F(cModuleTest, AClickTravelsUpToItsModuleWhichStopsIt) {
  start(R"({"name":"mcRecA","type":"clip","children":[{"name":"mcRecBtn","symbol":"Box"}]},)"
        R"({"name":"moSub","type":"clip","x":300,"children":[{"name":"mcRecIn","symbol":"Box"}]})",
        kBoxSymbol, "cRecModule");
  // No module lies between this button and the root, so the click is heard three times: by the
  // button, by mcRecA and by Main.
  driver.click("mcRecBtn");
  EXPECT_EQ(heardClicks(),
            (std::vector<std::string>{"mcRecBtn:Click:mcRecBtn", "mcRecA:Click:mcRecBtn",
                                      "Main:Click:mcRecBtn"}));
  gHeard.clear();
  driver.click("mcRecIn");
  EXPECT_EQ(heardClicks(), (std::vector<std::string>{"mcRecIn:Click:mcRecIn"}))
      << "moSub, a module, keeps the click from Main";

  // "Added" also stops at a module.
  gHeard.clear();
  auto* sub = wrapper<cModule>("moSub");
  // Moving the button out of mcRecA sends "Removed" up the old parents as far as Main, then
  // "Added" from the new place. moSub records nothing itself, so its part shows only in the
  // absence of a line for Main.
  sub->fAddChild(wrapperOf("mcRecBtn"));
  driver.settle();
  EXPECT_EQ(gHeard,
            (std::vector<std::string>{"mcRecBtn:Removed:mcRecBtn", "mcRecA:Removed:mcRecBtn",
                                      "Main:Removed:mcRecBtn", "mcRecBtn:Added:mcRecBtn"}));
}

TEST_F(cModuleTest, BackAndCloseEndTheModuleWithTheirNamesAndQuitEndsTheProgram) {
  start("", "", "cRecModule");
  // The root wrapper acts as the caller: it is handed to fStartModule() as the receiver of
  // "End_Module".
  cObject* menu = cSys::fGetObject(mRoot.get());
  driver.writeModule("Sub", moduleText(R"({"name":"pbBack","symbol":"Box","x":600},)"
                                       R"({"name":"pbClose","symbol":"Box","x":750},)"
                                       R"({"name":"pbQuit","symbol":"Box","x":900})",
                                       kBoxSymbol));
  for (const char* button : {"pbBack", "pbClose"}) {
    gHeard.clear();
    cSys::fStartModule("", "Sub", cBase::StartAs_Gosub, menu, "End_Module");
    driver.settle();
    // Two modules, the caller and "Sub", must be running before the click; otherwise the button
    // would not be there to press.
    ASSERT_EQ(driver.runtime().moduleCount(), 2u);
    driver.click(button);
    EXPECT_EQ(driver.runtime().moduleCount(), 1u);
    // The data is the button's name without its two-letter prefix: "pbBack" gives "Back". Receiver
    // and target both read "Main" because the log gives every unnamed root that name.
    EXPECT_EQ(gHeard,
              (std::vector<std::string>{"Main:End_Module:Main:" + std::string(button).substr(2)}));
  }
  // The last button ended "Sub", so it is started again for pbQuit.
  cSys::fStartModule("", "Sub", cBase::StartAs_Gosub, menu, "End_Module");
  driver.settle();
  EXPECT_FALSE(driver.runtime().exitRequested());
  driver.click("pbQuit");
  EXPECT_TRUE(driver.runtime().exitRequested());
}

// The last separator of either kind ends the path, and backslashes in the path come back as
// slashes. "course/unit\file.ovm" gives "course/unit", "unit" and "file.ovm". Without a separator
// the path is empty and the folder is the file name itself. Escapes such as %20 stay, whereas
// cString's readers decode them.
TEST_F(cModuleTest, LocationReadersSplitAtBothSeparatorsAndKeepEscapes) {
  struct Case {
    std::string url, path, folder, fileName;
  } cases[] = {
      {"C:\\course\\U01A01\\U01A01.x", "C:/course/U01A01", "U01A01", "U01A01.x"},
      {"U01A01.x", "", "U01A01.x", "U01A01.x"},
      {"/srv/My%20Unit/Song%20One.ovm", "/srv/My%20Unit", "My%20Unit", "Song%20One.ovm"},
      {"course/unit\\file.ovm", "course/unit", "unit", "file.ovm"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(cModule::pathOf(c.url), c.path) << c.url;
    EXPECT_EQ(cModule::folderOf(c.url), c.folder) << c.url;
    EXPECT_EQ(cModule::fileNameOf(c.url), c.fileName) << c.url;
  }

  start("");
  auto* module = dynamic_cast<cModule*>(cSys::fGetObject(mRoot.get()));
  ASSERT_NE(module, nullptr);
  EXPECT_EQ(module->pFileName(), "Test.ovm");
  // The member readers are compared with the static ones on the module's own location, so the test
  // does not depend on the directory it runs in.
  EXPECT_EQ(module->pPath(), cModule::pathOf(module->pUrl()));
  EXPECT_EQ(module->pFolder(), cModule::folderOf(module->pUrl()));
  EXPECT_FALSE(module->pPath().empty());
}
