// Scripted runs: a text file of steps (click, drag, type, key, wait, wait-for, screenshot,
// expect) played against the running program. A failing step raises an error naming the file
// and the line. docs/script.md describes the steps.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "Node.h"

class ScriptRunner {
 public:
  // vWait lets time pass (the loop runs meanwhile); vScreenshot writes the screen to a file.
  ScriptRunner(std::function<void(double)> vWait,
               std::function<void(const std::string&)> vScreenshot)
      : mWait(std::move(vWait)), mScreenshot(std::move(vScreenshot)) {}

  // Reads and plays the file; paths of screenshots are taken relative to the working folder.
  void runFile(const std::string& vPath);
  // Plays script text; vName names it in errors.
  void run(const std::string& vText, const std::string& vName);
  // The screenshots written, in order.
  const std::vector<std::string>& screenshots() const { return mShots; }

  // The element at a name path ('/' between names, each searched depth first below the one
  // before), shown on the screen; null when there is none.
  static std::shared_ptr<Node> find(const std::string& vPath);
  // Whether a shown text element holds vText.
  static bool showsText(const std::string& vText);
  // The states of the running modules' controllers that tell theirs.
  static std::vector<std::string> states();

 private:
  void step(const std::string& vLine);
  // Waits until vCheck holds, at most vMs; false when it never did.
  bool waitFor(const std::function<bool()>& vCheck, double vMs);
  std::shared_ptr<Node> need(const std::string& vPath);

  std::function<void(double)> mWait;
  std::function<void(const std::string&)> mScreenshot;
  std::vector<std::string> mShots;
};
