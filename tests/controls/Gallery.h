// The control gallery (docs/gallery/Gallery.ovm) as its tests and its picture see it: a
// controller that makes the keyboard, and the states the picture shows the controls in.
#pragma once

#include <string>

#include "TestDriver.h"
#include "cCarousel.h"
#include "cCheckBox.h"
#include "cClickableText.h"
#include "cControls.h"
#include "cModule.h"
#include "cPushButton.h"
#include "cRadioButton.h"
#include "cScrollBar.h"
#include "cScrollView.h"
#include "cSprite.h"
#include "cString.h"
#include "cTextField.h"
#include "cWgtKeyboard.h"

class cGallery : public cModule {
 public:
  static inline const std::string ClassName = "cGallery";
  using cModule::cModule;
  static cObject* fCreate(const ElementPtr& e) {
    if (e && cString::fIsPrefix(e->name(), "mcWgtKeyboard")) return new cWgtKeyboard(e);
    return cModule::fCreate(e);
  }
};

class Gallery {
 public:
  static std::string folder() { return std::string(OVAN_TEST_DATA) + "/../../docs/gallery"; }

  // A driver whose course folder is the gallery's.
  static std::vector<std::pair<std::string, std::string>> settings() {
    return {{"course", folder()}};
  }

  // Starts the gallery; the controls' rows and its controller must be known.
  static void start(TestDriver& vDriver) {
    cControls::fRegister();
    cSys::fAddDefinition<cGallery>();
    vDriver.runtime().startModule(cGallery::ClassName, "Gallery", cBase::StartAs_Goto, nullptr, "");
    vDriver.settle();
  }

  template <class T>
  static T* wrapper(TestDriver& vDriver, const std::string& vPath) {
    return dynamic_cast<T*>(cSys::fGetObject(vDriver.find(vPath).get()));
  }

  // The states of the picture: some buttons disabled or selected, a check box and a radio
  // button chosen, a framed text field, segments marked, the bars scrolled, the carousel filled,
  // one button held.
  static void showStates(TestDriver& d) {
    auto* name = wrapper<cTextField>(d, "tfInput_name");
    name->pBorder(true);
    name->pBorderColor(0x8899AA);
    name->pBackground(true);
    name->pBackgroundColor(0xFFFFFF);
    wrapper<cPushButton>(d, "pbOff_Later")->pEnabled(false);
    wrapper<cPushButton>(d, "pbOn_Chosen")->pSelected(true);
    wrapper<cPushButton>(d, "pbOnOff_Chosen")->pSelected(true);
    wrapper<cPushButton>(d, "pbOnOff_Chosen")->pEnabled(false);
    d.click("cbOption_Sound");
    d.click("rbColour_Green");
    wrapper<cClickableText>(d, "ctWords")->pSegmentList(std::string("[]"));
    auto* zoom = wrapper<cScrollBar>(d, "sbZoom");
    zoom->pMarkerList(std::vector<double>{25, 75});
    zoom->pScrollPos(60);
    wrapper<cScrollView>(d, "svWords")->pScrollPos({0, 60});
    auto* toys = wrapper<cCarousel>(d, "crToys");
    for (int i = 0; i < 6; ++i)
      toys->pContainer()->fAddChild(Handle(d.find("mcToy_" + std::to_string(i))));
    toys->pAngle(75);
    d.settle();
    d.press(d.centerOf(d.find("pbDown_Held")));
  }
};
