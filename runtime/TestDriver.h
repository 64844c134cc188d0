// Drives the runtime in tests and checks: a fresh runtime on a virtual clock with its course
// folder (unless one is given) and private storage in a new temporary folder; scenes from module
// text; pointer and key input on elements found by name path; time moved by hand; the trace of
// delivered signals.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Runtime.h"

class TestDriver {
 public:
  // vSettings are "key", "value" pairs over the defaults (course and storage are set here); a
  // "course" pair runs an existing course folder in place of the temporary one.
  explicit TestDriver(const std::vector<std::pair<std::string, std::string>>& vSettings = {});
  ~TestDriver();
  TestDriver(const TestDriver&) = delete;
  TestDriver& operator=(const TestDriver&) = delete;

  Runtime& runtime() { return Runtime::get(); }
  std::string courseFolder() const { return mCourse; }
  std::string storage() const { return mFolder + "/storage"; }

  void writeFile(const std::string& vRelPath, const std::string& vContent);
  // A WAV file of vMs milliseconds at vPath: the runtime times sounds by their real length.
  static void writeWav(const std::string& vPath, int vMs);
  void writeModule(const std::string& vName, const std::string& vJson);
  // Writes the module and starts it; returns its root element once its "Start" has arrived.
  ElementPtr startModule(const std::string& vJson, const std::string& vClassName = "",
                         const std::string& vName = "Test");

  void advance(double vMs) { runtime().advance(vMs); }
  void settle() { runtime().settle(); }

  // Names separated by '/', each found depth first below the one before; throws when missing.
  ElementPtr find(const std::string& vPath) const;
  Point centerOf(const ElementPtr& vElement) const;

  void moveTo(Point vStage);
  void press(Point vStage);
  void release(Point vStage);
  void click(Point vStage);
  void click(const std::string& vPath);
  void key(const std::string& vName, const std::string& vText = "");
  void type(const std::string& vText);

  std::vector<std::string>& signals() { return runtime().recordedSignals(); }

 private:
  std::string mFolder;
  std::string mCourse;
};
