// The module host's work: loading a module file, building its controller and elements, the
// module stack's starts and ends, and finding symbols and sounds from the top module down.
#include "ModuleHost.h"

// Under AddressSanitizer the heap is the sanitizer's: glibc's arenas hold nothing to give back,
// and trimming them before they are set up crashes the reading thread.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define OVAN_ASAN
#endif
#endif
#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__) && !defined(OVAN_ASAN)
#include <malloc.h>
#define OVAN_TRIM_HEAP
#endif

#include <algorithm>
#include <filesystem>

#include "Error.h"
#include "ModuleLoader.h"
#include "Node.h"
#include "Runtime.h"

namespace fs = std::filesystem;

void ModuleHost::registerClass(const ClassDefinition& vClass) {
  for (auto& c : mClasses)
    if (c.name == vClass.name) {
      c = vClass;
      return;
    }
  mClasses.push_back(vClass);
}

const ClassDefinition* ModuleHost::findClass(const std::string& vName) const {
  for (const auto& c : mClasses)
    if (c.name == vName) return &c;
  return nullptr;
}

std::shared_ptr<ModuleData> ModuleHost::loadModule(const std::string& vClass,
                                                   const std::string& vFile) {
  // A file URL names a module unpacked into private storage (the expansion archive's folder);
  // it may not lead outside that folder, as other names may not leave the course folder.
  static const std::string kFileUrl = "file://";
  std::shared_ptr<ModuleData> data;
  if (vFile.compare(0, kFileUrl.size(), kFileUrl) == 0) {
    fs::path storage = fs::weakly_canonical(fs::path(mRuntime.privateStorage()));
    fs::path file =
        fs::weakly_canonical(fs::path(vFile.substr(kFileUrl.size()))).lexically_relative(storage);
    if (file.empty() || *file.begin() == "..")
      throw Error("module \"" + vFile + "\" lies outside the private storage " + storage.string());
    data = ModuleLoader(storage.string()).load(file.generic_string());
  } else if (auto pre = mPreloads.find(vFile); pre != mPreloads.end()) {
    Preload reading = std::move(pre->second);
    mPreloads.erase(pre);
    mReaders.push_back(std::move(reading.reader));
    data = reading.data.get();
  } else {
    data = ModuleLoader(mRuntime.settings().get("course")).load(vFile);
  }
  std::string cls = vClass.empty() ? data->className : vClass;
  data->classDef = findClass(cls);
  if (!data->classDef && !vClass.empty()) throw Error("cSys.fStartModule() no class " + vClass);
  return data;
}

void ModuleHost::preloadModule(const std::string& vFile) {
  if (mPreloads.count(vFile)) return;
  std::promise<std::shared_ptr<ModuleData>> promise;
  Preload& p = mPreloads[vFile];
  p.data = promise.get_future();
  p.reader = std::thread(
      [course = mRuntime.settings().get("course"), vFile, promise = std::move(promise)]() mutable {
        try {
          promise.set_value(ModuleLoader(course).load(vFile));
        } catch (...) {
          promise.set_exception(std::current_exception());
        }
#if defined(OVAN_TRIM_HEAP)
        // The parsed document was freed in this thread's own heap, which the loop never
        // allocates from: its pages go back, after the module is handed over.
        malloc_trim(0);
#endif
      });
}

void ModuleHost::startModule(const std::string& vClass, const std::string& vFile,
                             const std::string& vMode, cObject* vCaller,
                             const std::string& vSignal) {
  auto data = loadModule(vClass, vFile);
  if (!data->classDef)
    throw Error("cSys.fStartModule() " + vFile + " names no known controller class \"" +
                data->className + "\"");
  auto root = Node::instantiate(data, data->symbol(data->rootName), nullptr, &mRuntime);
  root->url = data->url;
  root->setName(data->rootName);
  if (vMode != cBase::StartAs_Gosub && !mModules.empty()) endTopModule({}, false);
  // The module is listed before its controller is built, so that its own symbols (cursors)
  // are found while its elements are wrapped.
  mModules.push_back(
      {data, root, nullptr, vMode == cBase::StartAs_Gosub ? vCaller : nullptr, vSignal, vMode});
  cObject* controller = nullptr;
  try {
    controller = data->classDef->construct(root);
  } catch (...) {
    std::erase_if(mModules, [&](const RunningModule& m) { return m.root == root; });
    throw;
  }
  if (root->wrapper != controller) mRuntime.addObject(controller, root);
  for (auto& m : mModules)
    if (m.root == root) m.controller = controller;
  mRuntime.stageRoot()->addChildAt(root, -1);
  mRuntime.dispatch(controller, cBase::Signal_Start, vCaller ? Value(vCaller) : Value(), true);
}

void ModuleHost::endTopModule(const Value& vData, bool vAnswer, bool vTellEnd) {
  RunningModule m = mModules.back();
  if (m.controller && vTellEnd) mRuntime.deliver(m.controller, cBase::Signal_End, {});
  // "End" may have started another module on top; end this one wherever it stands.
  auto it = std::find_if(mModules.begin(), mModules.end(),
                         [&](const RunningModule& r) { return r.root == m.root; });
  if (it == mModules.end()) return;
  mModules.erase(it);
  if (Node* parent = m.root->parentNode())
    parent->removeChild(m.root.get());
  else
    mRuntime.registry().destroyWrappers(m.root.get());
  if (vAnswer && m.caller && !m.signal.empty()) mRuntime.dispatch(m.caller, m.signal, vData, true);
}

void ModuleHost::endModule(const Value& vData) {
  if (!mModules.empty()) endTopModule(vData, true);
}

bool ModuleHost::endFaulted(const std::string& vWhy) {
  if (mModules.size() < 2) return false;
  const RunningModule& top = mModules.back();
  if (top.mode != cBase::StartAs_Gosub || !top.caller || top.signal.empty()) return false;
  const std::string fault = (top.data ? top.data->url + ": " : std::string()) + vWhy;
  mRuntime.trace("module ended on a fault: " + fault);
  // The faulty controller hears nothing more: "End" could raise the fault again.
  endTopModule(Value(fault), true, false);
  return true;
}

void ModuleHost::startLoader(cObject* vTarget, const std::string& vSignal,
                             const std::string& vFile) {
  auto data = loadModule("", vFile);
  auto root = Node::instantiate(data, data->symbol(data->rootName), nullptr, &mRuntime);
  root->url = data->url;
  root->setName(data->rootName);
  mRuntime.dispatch(vTarget, vSignal, Value(ElementPtr(root)), true);
}

std::shared_ptr<const Symbol> ModuleHost::findSymbol(const std::string& vName,
                                                     const ModuleData** vOwner) const {
  for (auto it = mModules.rbegin(); it != mModules.rend(); ++it) {
    if (auto s = it->data->symbol(vName)) {
      if (vOwner) *vOwner = it->data.get();
      return s;
    }
  }
  return nullptr;
}

std::string ModuleHost::findSound(const std::string& vName) const {
  auto s = findSymbol(vName);
  if (s && s->type == Symbol::Type::Sound) return s->file;
  bool plain = !vName.empty() && vName.find('/') == std::string::npos &&
               vName.find('\\') == std::string::npos && vName != "..";
  if (plain) {
    for (auto it = mModules.rbegin(); it != mModules.rend(); ++it) {
      fs::path p = fs::path(it->data->folder) / vName;
      if (fs::is_regular_file(p)) return p.string();
    }
    fs::path rec = fs::path(mRuntime.privateStorage()) / vName;
    if (fs::is_regular_file(rec)) return rec.string();
  }
  throw Error("cSys.fStartSound() no " + vName);
}

std::vector<cObject*> ModuleHost::controllers() const {
  std::vector<cObject*> out;
  for (const auto& m : mModules)
    if (m.controller) out.push_back(m.controller);
  return out;
}

double ModuleHost::frameRate() const {
  return mModules.empty() ? 24.0 : mModules.back().data->frameRate;
}

void ModuleHost::purge(const cObject* vObject) {
  for (auto& m : mModules) {
    if (m.caller == vObject) m.caller = nullptr;
    if (m.controller == vObject) m.controller = nullptr;
  }
}

void ModuleHost::joinReaders() {
  for (auto& [_, p] : mPreloads) p.reader.join();
  mPreloads.clear();
  for (auto& r : mReaders) r.join();
  mReaders.clear();
}

void ModuleHost::endAll() {
  while (!mModules.empty()) endTopModule({}, false);
}
