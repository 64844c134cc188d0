// Container wrappers: finding children, lists by leading text, moves that keep wrappers,
// destruction order, enabled state for the children, containment and print layout.
#include "cSprite.h"

#include "Error.h"
#include "Printer.h"
#include "Scene.h"
#include "cMovieClip.h"
#include "cString.h"

namespace {
// Names, in order, of the wrappers whose fDtor ran.
std::vector<std::string> gDestroyed;

// Notes its name before handing over to the base class, so the list shows the order in which
// destruction reaches the wrappers.
class DtorLog : public cMovieClip {
 public:
  using cMovieClip::cMovieClip;
  void fDtor() override {
    gDestroyed.push_back(pName());
    cMovieClip::fDtor();
  }
};

class cLogModule : public cModule {
 public:
  static inline const std::string ClassName = "cLogModule";
  using cModule::cModule;
  static cObject* fCreate(const ElementPtr& e) {
    // Tested before the standard factory, which would make a plain clip for any "mc" name.
    if (cString::fIsPrefix(e->name(), "mcLog")) return new DtorLog(e);
    return cModule::fCreate(e);
  }
};

class cSpriteTest : public SceneTest {
 protected:
  // The list is global, so names left by an earlier test are cleared before this one starts.
  cSpriteTest() {
    cSys::fAddDefinition<cLogModule>();
    gDestroyed.clear();
  }
  cSprite* root() { return dynamic_cast<cSprite*>(cSys::fGetObject(mRoot.get())); }
};

// Reads the name from the element rather than the wrapper, so children without a wrapper can be
// listed too.
std::vector<std::string> names(const std::vector<Handle>& vList) {
  std::vector<std::string> out;
  for (const auto& h : vList) out.push_back(h.element()->name());
  return out;
}

// Ten children whose order matters: mcPart_10 stands before mcPart_1 to catch a lookup by leading
// text, and mcPart_2 is at index 4. The rest supply an unwrapped, an unnamed, a shape, a text and
// a module child.
const std::string kParts =
    R"({"name":"mcPart_10","symbol":"Box"},{"name":"mcPart_1","symbol":"Box"},)"
    R"({"name":"mcPart_1_Find","symbol":"Box"},{"name":"mcPart_10_Find","symbol":"Box"},)"
    R"({"name":"mcPart_2","symbol":"Box"},{"name":"xBase","symbol":"Box"},)"
    R"({"symbol":"Box"},{"name":"Shape1","type":"shape","path":"M0 0 H10 V10 Z"},)"
    R"({"name":"tfLabel","type":"text","text":"Hi"},{"name":"moSub","type":"clip"})";
}  // namespace

TEST_F(cSpriteTest, GetChildFindsByExactNameOrIndexAndRaisesForMissingOnes) {
  start(kParts, kBoxSymbol);
  cSprite* main = root();
  EXPECT_EQ(main->fGetChild("mcPart_1").element()->name(), "mcPart_1")
      << "mcPart_10 comes first but is not mcPart_1";
  EXPECT_EQ(main->fGetChild(4).element()->name(), "mcPart_2");
  EXPECT_NE(main->fGetChild("mcPart_2").as<cMovieClip>(), nullptr);

  Handle base = main->fGetChild("xBase");
  ASSERT_TRUE(base);
  EXPECT_FALSE(base.isWrapped()) << "x-elements are the element itself";

  // The count is one past the last valid index, so it is the smallest index that must fail.
  int n = main->pNumChildren();
  EXPECT_FALSE(main->fGetChild(n, false));
  EXPECT_FALSE(main->fGetChild("mcNone", false));
  try {
    main->fGetChild(n);
    FAIL();
  } catch (const Error& e) {
    EXPECT_STREQ(e.what(), ("cSprite.fGetChild() no " + std::to_string(n)).c_str());
  }
  try {
    main->fGetChild("mcNone");
    FAIL();
  } catch (const Error& e) {
    EXPECT_STREQ(e.what(), "cSprite.fGetChild() no mcNone");
  }
}

TEST_F(cSpriteTest, ChildListsTakeLeadingTextAndLeaveOutShapes) {
  start(kParts, kBoxSymbol);
  cSprite* main = root();
  using V = std::vector<std::string>;
  EXPECT_EQ(names(main->fGetChildList()),
            (V{"mcPart_10", "mcPart_1", "mcPart_1_Find", "mcPart_10_Find", "mcPart_2", "xBase", "",
               "tfLabel", "moSub"}))
      << "every container and text child, wrapped or not, and no shapes";
  // The text is compared letter by letter, not by name part, so "mcPart_1" also takes in
  // mcPart_10. A closing underscore, as in the next check, narrows it to the parts of number 1.
  EXPECT_EQ(names(main->fGetChildList("mcPart_1")),
            (V{"mcPart_10", "mcPart_1", "mcPart_1_Find", "mcPart_10_Find"}));
  EXPECT_EQ(names(main->fGetChildList("mcPart_1_")), (V{"mcPart_1_Find"}));
  // Empty text is not the same as no argument: it lists named children only, eight instead of
  // nine.
  EXPECT_EQ(names(main->fGetChildList("")).size(), 8u) << "the unnamed child needs no prefix";
  // Shape1 begins with this text, yet shapes stay out of the list even when the name matches.
  EXPECT_EQ(names(main->fGetChildList("Shape")), V{});

  auto modules = main->fGetChildList<cModule>();
  ASSERT_EQ(modules.size(), 1u);
  EXPECT_EQ(modules[0]->pName(), "moSub");
  EXPECT_EQ(main->fGetChildList<cMovieClip>("mcPart_1").size(), 4u);
  EXPECT_EQ(main->fGetChildList<cMovieClip>("xBase").size(), 0u)
      << "an unwrapped child is not listed by class";
  EXPECT_EQ(names(main->fGetChildList(std::nullopt, ElementKind::Text)), V{"tfLabel"});
  // The nine listed children less tfLabel; xBase and the unnamed one count although they have no
  // wrapper.
  EXPECT_EQ(main->fGetChildList(std::nullopt, ElementKind::Container).size(), 8u);
}

// Wrapper identity is checked by comparing pointers after settle(), so a wrapper dropped or remade
// by the pending work of a move would show up.
TEST_F(cSpriteTest, AChildMovedBetweenContainersKeepsItsWrappers) {
  start(R"({"name":"mcA","type":"clip","children":[)"
        R"({"name":"mcC","type":"clip","children":[{"name":"mcD","symbol":"Box"}]}]},)"
        R"({"name":"mcB","type":"clip","children":[{"name":"mcE","symbol":"Box"}]})",
        kBoxSymbol);
  auto* c = wrapper<cMovieClip>("mcC");
  auto* d = wrapper<cMovieClip>("mcD");
  auto* b = wrapper<cMovieClip>("mcB");
  // Index 0 puts mcC in front, which pushes mcE from 0 to 1.
  b->fAddChild(c, 0);
  driver.settle();
  EXPECT_EQ(wrapperOf("mcC"), c);
  EXPECT_EQ(wrapperOf("mcD"), d);
  EXPECT_EQ(c->pParent().as<cMovieClip>(), b);
  EXPECT_EQ(c->pIndex(), 0);
  EXPECT_EQ(b->fGetChildIndex("mcE"), 1);

  // Kept out of the tree and added again later, it is still the same wrapper.
  b->fRemoveChild(c, true);
  // The second argument of the removal asks for the wrappers to be kept, so both mcC and mcD below
  // it must survive this.
  driver.settle();
  EXPECT_EQ(cSys::fGetObject(c->pPeer().get()), c);
  EXPECT_EQ(cSys::fGetObject(d->pPeer().get()), d);
  // Without an index the child goes to the end of the list.
  root()->fAddChild(c);
  EXPECT_EQ(c->pIndex(), root()->pNumChildren() - 1);
  EXPECT_EQ(wrapperOf("mcD"), d);

  // An ordinary removal destroys the wrappers below too.
  auto dElement = d->pPeer();
  root()->fRemoveChild("mcC");
  driver.settle();
  EXPECT_EQ(cSys::fGetObject(dElement.get()), nullptr);
  // The first removal already took mcC away, and removing a child that is not there raises an
  // error.
  EXPECT_THROW(root()->fRemoveChild("mcC"), Error);
}

TEST_F(cSpriteTest, AContainerDestroysItsChildrenFromTheTopDown) {
  start(R"({"name":"mcLogHolder","type":"clip","children":[)"
        R"({"name":"mcLog1","symbol":"Box"},{"name":"xPlain","symbol":"Box"},)"
        R"({"name":"mcLog2","symbol":"Box"},{"name":"mcLog3","symbol":"Box"}]})",
        kBoxSymbol, "cLogModule");
  root()->fRemoveChild("mcLogHolder");
  // The container comes first, then its children from the highest index down; xPlain has no
  // wrapper to destroy. There is no settle() before this check, so fDtor() must have run by the
  // time fRemoveChild() returns.
  EXPECT_EQ(gDestroyed, (std::vector<std::string>{"mcLogHolder", "mcLog3", "mcLog2", "mcLog1"}));

  gDestroyed.clear();
  start(R"({"name":"mcLogA","symbol":"Box"},{"name":"mcLogB","symbol":"Box"})", kBoxSymbol,
        "cLogModule");
  // True keeps the wrappers, so the container is emptied without a single fDtor().
  root()->fRemoveAllChildren(true);
  EXPECT_TRUE(gDestroyed.empty());
  EXPECT_EQ(root()->pNumChildren(), 0);
  // Emptying a container that has no children must simply return.
  root()->fRemoveAllChildren();
}

TEST_F(cSpriteTest, DisablingAContainerTurnsItsChildrenOffAndEnablingRestoresMouseChildren) {
  start(R"({"name":"mcBox","type":"clip","children":[{"name":"mcKid","symbol":"Box"}]},)"
        R"({"name":"mcShut","type":"clip","x":300,"mouseChildren":false,)"
        R"("children":[{"name":"mcKid2","symbol":"Box"}]})",
        kBoxSymbol);
  auto* box = wrapper<cSprite>("mcBox");
  auto peer = box->pPeer();
  box->pEnabled(false);
  EXPECT_FALSE(peer->mouseChildren());
  EXPECT_FALSE(peer->mouseEnabled());
  // Earlier signals are dropped so that count() sees only the clicks made from here on.
  driver.signals().clear();
  driver.click("mcKid");
  EXPECT_EQ(count("mcKid:Click"), 0);

  // While the container is disabled its setting is only remembered. True reaches the element when
  // pEnabled(true) is called, and not before.
  box->pMouseChildren(false);
  box->pMouseChildren(true);
  EXPECT_FALSE(peer->mouseChildren()) << "still disabled";
  box->pEnabled(true);
  EXPECT_TRUE(peer->mouseChildren());
  driver.click("mcKid");
  EXPECT_EQ(count("mcKid:Click"), 1);

  auto* shut = wrapper<cSprite>("mcShut");
  EXPECT_FALSE(shut->pMouseChildren()) << "taken from the element";
  // A full off and on cycle must bring back the container's own setting, here false, and not turn
  // mouseChildren on regardless.
  shut->pEnabled(false);
  shut->pEnabled(true);
  EXPECT_FALSE(shut->pPeer()->mouseChildren());
  EXPECT_TRUE(shut->pPeer()->mouseEnabled());
}

// The argument may be a wrapper or a bare element, and null is contained nowhere. The search goes
// through unwrapped levels: mcDeep is found although xMid in between has no wrapper.
TEST_F(cSpriteTest, ContainsCountsItselfOnlyWhenAsked) {
  start(R"({"name":"mcA","type":"clip","tabEnabled":true,"children":[)"
        R"({"name":"xMid","type":"clip","children":[{"name":"mcDeep","symbol":"Box"}]}]},)"
        R"({"name":"mcB","symbol":"Box"})",
        kBoxSymbol);
  auto* a = wrapper<cSprite>("mcA");
  EXPECT_FALSE(a->fContains(nullptr));
  EXPECT_TRUE(a->fContains(a));
  EXPECT_FALSE(a->fContains(a, false));
  EXPECT_TRUE(a->fContains(wrapperOf("mcDeep"), false));
  EXPECT_TRUE(a->fContains(driver.find("xMid")));
  EXPECT_FALSE(a->fContains(wrapperOf("mcB")));
  EXPECT_FALSE(a->pPeer()->tabEnabled()) << "a container is no stop of the tab order";
}

// An index of -1 means the last place. The order A, B, C becomes B, C, A, then C, B, A when child
// 0 moves to 1, and finally A, C, B. For a missing name the reader returns -1 while the setter
// raises an error.
TEST_F(cSpriteTest, SetChildIndexTakesAnIndexANameOrAChild) {
  start(
      R"({"name":"mcA","symbol":"Box"},{"name":"mcB","symbol":"Box"},{"name":"mcC","symbol":"Box"})",
      kBoxSymbol);
  cSprite* main = root();
  main->fSetChildIndex("mcA", -1);
  EXPECT_EQ(main->fGetChildIndex("mcA"), 2);
  main->fSetChildIndex(0, 1);
  EXPECT_EQ(main->fGetChildIndex(wrapperOf("mcB")), 1);
  main->fSetChildIndex(driver.find("mcA"), 0);
  EXPECT_EQ(main->fGetChildIndex(driver.find("mcA")), 0);
  EXPECT_EQ(main->fGetChildIndex("mcNone"), -1);
  EXPECT_THROW(main->fSetChildIndex("mcNone", 0), Error);
}

namespace {
// One addPage() call as received; an empty area means that no part of the element was singled out.
struct PrintedPage {
  ElementPtr element;
  std::optional<Rect> area;
  bool asBitmap;
};

// Stands in for a real printer. It writes through pointers into the fixture because Printer takes
// ownership of the installed object, while the tests need the pages and the send count afterwards.
class RecordingPrinter : public Printer {
 public:
  std::optional<PageSize> mPage;
  std::vector<PrintedPage>* mPages;
  int* mSent;
  RecordingPrinter(std::optional<PageSize> vPage, std::vector<PrintedPage>* vPages, int* vSent)
      : mPage(vPage), mPages(vPages), mSent(vSent) {}
  // An empty page size plays the part of a job cancelled by the user.
  std::optional<PageSize> start() override { return mPage; }
  void addPage(const ElementPtr& e, const std::optional<Rect>& a, bool b) override {
    mPages->push_back({e, a, b});
  }
  void send() override { ++*mSent; }
};

class cSpritePrintTest : public cSpriteTest {
 protected:
  // Takes the printer out before mPages and mSent are destroyed, since it holds pointers to both.
  ~cSpritePrintTest() override { Printer::install(nullptr); }
  void use(std::optional<Printer::PageSize> vPage) {
    Printer::install(std::make_unique<RecordingPrinter>(vPage, &mPages, &mSent));
  }
  // A 100 by 100 box shown 300 wide: wider than a 200 by 50 page.
  cSprite* page() {
    start(R"({"name":"mcPage","symbol":"Box","scaleX":3})", kBoxSymbol);
    return wrapper<cSprite>("mcPage");
  }
  std::vector<PrintedPage> mPages;
  int mSent = 0;
};
}  // namespace

TEST_F(cSpritePrintTest, ACancelledJobOrNoPrinterPrintsNothing) {
  cSprite* p = page();
  // No printer is installed yet at this point; the cancelled job follows with the next call.
  p->fPrint();
  use(std::nullopt);
  p->fPrint(true, true);
  EXPECT_TRUE(mPages.empty());
  EXPECT_EQ(mSent, 0);
  EXPECT_EQ(p->pScaleX(), 3) << "nothing changes for a cancelled job";
}

// The scale goes from 3 to 2 to bring 300 down to the page width of 200, and the vertical scale is
// set to the same 2. The result is 200 high, but with false as first argument it still goes out as
// a single page.
TEST_F(cSpritePrintTest, OnePageScaledDownToThePageWidth) {
  cSprite* p = page();
  use(Printer::PageSize{200, 50});
  p->fPrint(false);
  ASSERT_EQ(mPages.size(), 1u);
  EXPECT_EQ(mPages[0].element, p->pPeer());
  EXPECT_FALSE(mPages[0].area);
  EXPECT_FALSE(mPages[0].asBitmap);
  EXPECT_EQ(mSent, 1);
  EXPECT_DOUBLE_EQ(p->pW(), 200);
  EXPECT_DOUBLE_EQ(p->pScaleY(), p->pScaleX()) << "the container stays scaled";
}

// At scale 2 a page height of 50 covers 25 of the container's own units, so each top is 25 below
// the last. The custom area starts at 10 and gives 10, 35 and 60; a further page from 85 would
// reach 110, past the box's height of 100, and is not expected.
TEST_F(cSpritePrintTest, ManyPagesEachShowTheNextPageHeightOfTheContainer) {
  struct Case {
    std::optional<Rect> custom;
    std::vector<double> tops;
  } cases[] = {
      // Scaled to 200 by 200: four pages of 50, each 25 high in the container's coordinates.
      {std::nullopt, {0, 25, 50, 75}},
      {Rect{0, 10, 100, 120}, {10, 35, 60}},
  };
  for (const auto& c : cases) {
    mPages.clear();
    // Each case needs a fresh scene, because fPrint() leaves the container scaled.
    cSprite* p = page();
    use(Printer::PageSize{200, 50});
    p->fPrint(true, true, c.custom);
    ASSERT_EQ(mPages.size(), c.tops.size());
    for (std::size_t k = 0; k < c.tops.size(); ++k) {
      ASSERT_TRUE(mPages[k].area);
      EXPECT_EQ(*mPages[k].area, (Rect{c.custom ? c.custom->x : 0, c.tops[k], 100, 25})) << k;
      EXPECT_TRUE(mPages[k].asBitmap);
    }
  }
  // The counter is not reset between the cases: each job is sent once, however many pages it has.
  EXPECT_EQ(mSent, 2);
}
