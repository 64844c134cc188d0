// The drag-and-drop seam on a real scene: an item inside a moved and scaled part is picked up
// under the pointer and follows it, and a drop finds its target by exact shape in child order.
#include <gtest/gtest.h>

#include "DragAndDrop.h"
#include "Scene.h"
#include "TestDriver.h"
#include "cControls.h"
#include "cModule.h"
#include "cString.h"
#include "cSys.h"

namespace {

// The activity's side of a drag: it follows on "Drag" and drops on "Drop".
class Receiver : public cObject {
 public:
  bool fOnSignal(cObject*, const std::string& vSignal, const Value&) override {
    if (vSignal == Signal_Drag) DragAndDrop::fFollow();
    if (vSignal == Signal_Drop) dropped = DragAndDrop::fTargetUnderPointer(targets);
    return false;
  }
  std::vector<Handle> targets;
  Handle dropped;
};

// A part placed at 200, 100 at twice its size. Its targets: a triangle whose corner of the box is
// empty, and a square that takes drops only on its hit area, the left half.
const char* kModule = R"({"version":1,"class":"cModule","root":"Main","symbols":{
  "Main":{"type":"clip","children":[{"name":"mcPart","symbol":"Part","x":200,"y":100,"scaleX":2,"scaleY":2}]},
  "Part":{"type":"clip","children":[
    {"name":"mcDrop_tri","symbol":"Tri","x":0,"y":100},
    {"name":"mcDrop_sq","symbol":"Sq","x":0,"y":100},
    {"name":"mcDrag_cat","symbol":"Item","x":0,"y":0}]},
  "Tri":{"type":"clip","children":[{"type":"shape","path":"M0 0 H100 L0 100 Z","fill":"#ff0000"}]},
  "Sq":{"type":"clip","children":[{"type":"shape","path":"M0 0 H100 V100 H0 Z","fill":"#00ff00"},
    {"name":"mcHitArea","symbol":"Half"}]},
  "Half":{"type":"clip","children":[{"type":"shape","path":"M0 0 H50 V100 H0 Z","fill":"#0000ff","alpha":0.1}]},
  "Item":{"type":"clip","children":[{"type":"shape","path":"M0 0 H20 V20 H0 Z","fill":"#333333"}]}
}})";

class Drag : public ::testing::Test {
 protected:
  Drag() {
    cControls::fRegister();
    cSys::fAddDefinition<cModule>();
    d.startModule(kModule);
    receiver.targets = {d.find("mcPart/mcDrop_tri"), d.find("mcPart/mcDrop_sq")};
  }
  Point originOf(const std::string& vPath) { return d.find(vPath)->localToGlobal({0, 0}); }

  TestDriver d;
  Receiver receiver;
};

TEST_F(Drag, ThePickedItemStandsUnderThePointerAndFollowsIt) {
  d.moveTo({250, 130});
  d.press({250, 130});
  DragAndDrop::fPickUp(&receiver, d.find("mcPart/mcDrag_cat"));
  EXPECT_TRUE(d.find("mcPart/mcDrag_cat")->visible());
  EXPECT_EQ(originOf("mcPart/mcDrag_cat").x, 250);
  EXPECT_EQ(originOf("mcPart/mcDrag_cat").y, 130);
  d.moveTo({310, 190});
  EXPECT_EQ(originOf("mcPart/mcDrag_cat").x, 310);
  EXPECT_EQ(originOf("mcPart/mcDrag_cat").y, 190);
}

TEST_F(Drag, ADropFindsItsTargetByShapeInChildOrder) {
  struct Case {
    Point at;
    const char* target;  // empty: none
  };
  // The part's 0, 100 is the stage's 200, 300; its units are two pixels.
  const Case cases[] = {
      {{220, 320}, "mcDrop_tri"},  // inside the triangle, over the square too: the first wins
      {{240, 460}, "mcDrop_sq"},   // the triangle's empty corner, on the square's hit area
      {{380, 460}, ""},            // the square, off its hit area
      {{600, 600}, ""},
  };
  for (const auto& c : cases) {
    d.moveTo({250, 130});
    d.press({250, 130});
    DragAndDrop::fPickUp(&receiver, d.find("mcPart/mcDrag_cat"));
    d.moveTo(c.at);
    d.release(c.at);
    EXPECT_EQ(Scene::fSuffix(receiver.dropped), cString::fSuffix(c.target))
        << c.at.x << "," << c.at.y;
    DragAndDrop::fDrop(d.find("mcPart/mcDrag_cat"));
    EXPECT_FALSE(d.find("mcPart/mcDrag_cat")->visible());
  }
}

}  // namespace
