// The program as a child's parent runs it on the generated sample course: the real menu and the
// real find activities headless on the virtual clock, over the real HTTP backend, with a child
// at the screen who answers every question right.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "TestDriver.h"

class CurlHttp;
class cOvan_Main;
class MenuProbe;

class SampleCourseRun {
 public:
  // The course is the built sample course; the device (store, home) is a new temporary one.
  explicit SampleCourseRun(const std::string& vEndpoint);
  ~SampleCourseRun();

  TestDriver& driver() { return *mDriver; }
  MenuProbe& menu() const;
  std::string state() const;
  // The activity on top of the menu, or null while the menu is on top.
  cOvan_Main* activity() const;

  // Starts the program's entry with the menu and waits until the menu rests in Idle.
  void start();
  // Ends the run and starts the program again on the same device, with vEndpoint for the service.
  void restart(const std::string& vEndpoint);

  // Lets the loop run (network answers, players, sounds, time) until vDone holds; false after
  // 60 s of real time.
  bool until(const std::function<bool()>& vDone);
  bool settleIn(const std::string& vState);

  ElementPtr find(const std::string& vPath) const { return mDriver->find(vPath); }
  bool shown(const std::string& vPath) const { return find(vPath)->visible(); }
  int frame(const std::string& vPath) const { return find(vPath)->currentFrame(); }
  // A real click at the element's centre, the pointer coming over it first.
  void click(const std::string& vPath);
  void click(const ElementPtr& vElement);
  // A field given the keyboard by a click and typed into on the device's keys.
  void type(const std::string& vPath, const std::string& vText);

  void signUp(const std::string& vEmail, const std::string& vPassword);
  void signIn(const std::string& vEmail, const std::string& vPassword);
  void createChild(const std::string& vName);

  // Plays the running activity to its result, every question answered right at the first try,
  // and waits until the menu has stored the result and the result message has played; returns
  // the stars the activity's record carries.
  int playToResult();
  // Leaves the activity through its menu ("cbMenu", then "pbQuit") and waits for the menu.
  void quitActivity();

 private:
  void boot();
  // The element vName inside the running activity, searched depth first; throws when missing.
  ElementPtr inActivity(const std::string& vName) const;
  // Answers question vQuestion of part vPart (of type vType) with the right option or options.
  void answer(const std::string& vType, int vPart, const std::string& vQuestion);

  std::unique_ptr<TestDriver> mDriver;
  CurlHttp* mHttp = nullptr;
};
