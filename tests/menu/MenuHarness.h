// Runs the menu module headless on the virtual clock against a real ovan-service over loopback
// through the real HTTP backend: start, restart on the same device, input by element path,
// waiting for the service's answers, and a parent prepared on the service.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "FakeActivity.h"
#include "LoopbackService.h"
#include "MenuProbe.h"
#include "MenuScene.h"
#include "TestDriver.h"

class CurlHttp;

class MenuHarness {
 public:
  using SettingList = std::vector<std::pair<std::string, std::string>>;

  explicit MenuHarness(LoopbackService& vService, SettingList vSettings = {},
                       MenuScene vScene = {});
  ~MenuHarness();

  TestDriver& driver() { return *mDriver; }
  MenuProbe& menu() const;
  std::string state() const { return menu().fStateName(); }
  // The running activity, or null while the menu is on top.
  FakeActivity* activity() const;

  // Starts the program's entry with the menu; waits until the menu rests in vState.
  void start(const std::string& vState = "Idle");
  // Ends the run and starts the program again on the same device (store, course, home), with
  // vEndpoint for the service.
  void restart(const std::string& vEndpoint, const std::string& vState = "Idle");
  // The same, without waiting for anything.
  void relaunch(const std::string& vEndpoint);
  // An address where no service answers.
  static std::string deadEndpoint();

  // Lets the loop run (network answers, players, time) until vDone holds; false after 30 s.
  bool until(const std::function<bool()>& vDone);
  // Runs until the menu's state is vState and nothing is waiting on the network.
  bool settleIn(const std::string& vState);

  ElementPtr find(const std::string& vPath) const { return mDriver->find(vPath); }
  bool shown(const std::string& vPath) const { return find(vPath)->visible(); }
  std::string text(const std::string& vPath) const { return find(vPath)->text(); }
  int frame(const std::string& vPath) const { return find(vPath)->currentFrame(); }
  // A real click at the element's centre.
  void click(const std::string& vPath);
  // A real click on the first character of a text element (a clickable text's segment).
  void clickText(const std::string& vPath);
  void fill(const std::string& vPath, const std::string& vText) { find(vPath)->setText(vText); }

  // The forms, filled and submitted through the menu.
  void signUp(const std::string& vEmail, const std::string& vPassword);
  void signIn(const std::string& vEmail, const std::string& vPassword);
  void createChild(const std::string& vName);

  // A parent signed up on the service with vChildren children, through a client of its own.
  static void prepareParent(TestDriver& vDriver, const std::string& vEmail,
                            const std::string& vPassword,
                            const std::vector<std::string>& vChildren);
  // The parent's password changed on another device.
  static void changePassword(TestDriver& vDriver, const std::string& vEmail,
                             const std::string& vPassword, const std::string& vNewPassword);
  // Results of a child of that parent played on another device and handed to the service there.
  static void playedElsewhere(TestDriver& vDriver, const std::string& vEmail,
                              const std::string& vPassword, std::int32_t vChild,
                              const Json& vResult);
  // What the service holds for a child of that parent: its result list and its game access data,
  // read through a client of another device.
  static std::pair<Json, Json> serviceRecords(TestDriver& vDriver, const std::string& vEmail,
                                              const std::string& vPassword, std::int32_t vChild);

 private:
  void boot();

  LoopbackService& mService;
  SettingList mSettings;
  MenuScene mScene;
  std::unique_ptr<TestDriver> mDriver;
  CurlHttp* mHttp = nullptr;
};
