// The module host: the controller classes, reading module files (ahead of time for the menu),
// the stack of running modules with their callers, and the symbols and sounds they bring.
#pragma once

#include <deque>
#include <future>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "ModuleData.h"
#include "cSys.h"

class Node;
class Runtime;
class cObject;

class ModuleHost {
 public:
  explicit ModuleHost(Runtime& vRuntime) : mRuntime(vRuntime) {}

  void registerClass(const ClassDefinition& vClass);
  const ClassDefinition* findClass(const std::string& vName) const;
  void startModule(const std::string& vClass, const std::string& vFile, const std::string& vMode,
                   cObject* vCaller, const std::string& vSignal);
  // Starts reading a course module on a thread of its own, for the next start of that file to
  // take: the menu's is read while the window and the sound open.
  void preloadModule(const std::string& vFile);
  void endModule(const Value& vData);
  // A fault vWhy came while the top module runs: when another module started it and waits for
  // its end, it ends without hearing "End", and its caller's answer carries the text of the
  // fault (its file first). False when the top module runs on its own.
  bool endFaulted(const std::string& vWhy);
  void startLoader(cObject* vTarget, const std::string& vSignal, const std::string& vFile);
  std::size_t moduleCount() const { return mModules.size(); }
  cObject* topModule() const { return mModules.empty() ? nullptr : mModules.back().controller; }
  // The running modules' controllers, from the bottom up.
  std::vector<cObject*> controllers() const;
  // The top module's frame rate, or the usual 24 with none.
  double frameRate() const;
  // A symbol of a loaded module, from the top module down.
  std::shared_ptr<const Symbol> findSymbol(const std::string& vName,
                                           const ModuleData** vOwner = nullptr) const;
  // The file of a sound by name: a sound symbol, a file in a module's folder, or a recording.
  std::string findSound(const std::string& vName) const;

  // vObject is being destroyed: it no longer controls or awaits a module.
  void purge(const cObject* vObject);
  // Waits for the readers that still run; a reading nobody took ends here, its fault with it.
  void joinReaders();
  // Ends every module, the top first, without answers.
  void endAll();
  void clearClasses() { mClasses.clear(); }

 private:
  struct RunningModule {
    std::shared_ptr<ModuleData> data;
    std::shared_ptr<Node> root;
    cObject* controller = nullptr;
    cObject* caller = nullptr;
    std::string signal;
    std::string mode;
  };
  struct Preload {
    std::future<std::shared_ptr<ModuleData>> data;
    std::thread reader;
  };

  void endTopModule(const Value& vData, bool vAnswer, bool vTellEnd = true);
  std::shared_ptr<ModuleData> loadModule(const std::string& vClass, const std::string& vFile);

  Runtime& mRuntime;
  // A deque, since loaded modules keep pointers to their class: a module's controller may make
  // more classes known while it is being built (the menu its activity classes).
  std::deque<ClassDefinition> mClasses;
  std::vector<RunningModule> mModules;
  std::map<std::string, Preload> mPreloads;
  std::vector<std::thread> mReaders;  // readers whose module was taken, still giving pages back
};
