// A child at the screen, for ovan-tool check: from a seed, picks one thing to do among what the
// screen offers now (a click on an enabled button, a tap on a playing scene "mcAnimation", a
// drag from a hot spot or an option card onto a drop target, typing on a keypad or into a text
// field) and does it on the runtime's input.
#pragma once

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "Geometry.h"

class Node;
class TestDriver;

class RandomPlayer {
 public:
  explicit RandomPlayer(unsigned vSeed) : mRandom(vSeed) {}

  // Does one thing; false when nothing on the screen takes input. The buttons that leave or
  // restart the activity ("pbQuit", "pbRepeat" behind "cbMenu", "pbBack", "pbClose") are never
  // pressed, except a part's own "pbBack", which returns to its main scene; "pbNextActivity"
  // only with vMayLeave.
  bool move(TestDriver& vDriver, bool vMayLeave);
  // Clicks the button vName when it is shown and takes input; false when it does not.
  bool clickButton(TestDriver& vDriver, const std::string& vName);

  // A whole number from vLow to vHigh, from the player's seed.
  int between(int vLow, int vHigh) {
    return std::uniform_int_distribution<int>(vLow, vHigh)(mRandom);
  }

 private:
  struct Screen {
    std::vector<std::shared_ptr<Node>> buttons, hotSpots, targets, keys, fields, scenes;
    std::shared_ptr<Node> enter;
  };

  Screen look(bool vMayLeave) const;
  void drag(TestDriver& vDriver, const Node& vFrom, const Node& vTo);
  void typeOnKeypad(TestDriver& vDriver, const Screen& vScreen);
  void typeIntoField(TestDriver& vDriver, const Node& vField);
  template <class T>
  const T& pick(const std::vector<T>& vList) {
    return vList[static_cast<std::size_t>(between(0, static_cast<int>(vList.size()) - 1))];
  }

  std::mt19937 mRandom;
};
