// The test driver's scenes and input; every input step ends with the loop settled.
#include "TestDriver.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>

#include "Error.h"
#include "ModuleLoader.h"

namespace fs = std::filesystem;

// Makes the temporary folder, fills in the settings and only then starts the runtime, since
// start() takes the finished settings. Signals are recorded from the start, so signals() can be
// read without further set-up.
TestDriver::TestDriver(const std::vector<std::pair<std::string, std::string>>& vSettings) {
  // mkdtemp() writes the folder's real name over the six X's in place, so it needs a writable
  // buffer, which the copied string gives.
  std::string tmpl = (fs::temp_directory_path() / "ovan-test-XXXXXX").string();
  if (!mkdtemp(tmpl.data())) throw Error("TestDriver: cannot make a temporary folder");
  mFolder = tmpl;
  mCourse = mFolder + "/course";
  fs::create_directories(mCourse);
  fs::create_directories(storage());
  Settings s;
  s.set("course", mCourse);
  s.set("storage", storage());
  s.set("home", mFolder + "/home");
  for (const auto& [k, v] : vSettings) s.set(k, v);
  // Read back because a "course" pair may have replaced the default. writeFile() and writeModule()
  // then write into that folder, while the destructor removes only mFolder.
  mCourse = s.get("course");
  runtime().start(s, std::make_unique<VirtualClock>());
  runtime().recordSignals(true);
}

TestDriver::~TestDriver() {
  // The runtime stops before its storage folder is removed from under it. The error_code form of
  // remove_all() keeps a failed removal from throwing out of the destructor.
  runtime().stop();
  std::error_code ec;
  fs::remove_all(mFolder, ec);
}

void TestDriver::writeFile(const std::string& vRelPath, const std::string& vContent) {
  fs::path p = fs::path(courseFolder()) / vRelPath;
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << vContent;
}

void TestDriver::writeWav(const std::string& vPath, int vMs) {
  // One byte per sample: 250 ms gives 8000 * 250 / 1000 = 2000 samples, and with the 44 header
  // bytes a file of 2044 bytes.
  const int rate = 8000, samples = rate * vMs / 1000;
  fs::create_directories(fs::path(vPath).parent_path());
  std::ofstream f(vPath, std::ios::binary);
  // Both helpers write the host's byte order, and WAV fields are little-endian, so this relies on
  // a little-endian host.
  auto u32 = [&](std::uint32_t v) { f.write(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [&](std::uint16_t v) { f.write(reinterpret_cast<const char*>(&v), 2); };
  f << "RIFF";
  u32(36 + samples);
  f << "WAVEfmt ";
  u32(16), u16(1), u16(1), u32(rate), u32(rate), u16(1), u16(8);
  f << "data";
  u32(samples);
  // 8-bit WAV samples are unsigned with silence at 128; the sine stays within 88 to 168.
  for (int i = 0; i < samples; ++i) f.put(static_cast<char>(128 + 40 * std::sin(i * 0.3)));
}

void TestDriver::writeModule(const std::string& vName, const std::string& vJson) {
  writeFile(vName + ModuleLoader::Extension, vJson);
}

ElementPtr TestDriver::startModule(const std::string& vJson, const std::string& vClassName,
                                   const std::string& vName) {
  writeModule(vName, vJson);
  runtime().startModule(vClassName, vName, cBase::StartAs_Goto, nullptr, "");
  settle();
  // The new root is read as the stage root's last child, which holds only after settle() has let
  // the start finish.
  return runtime().stageRoot()->childAt(runtime().stageRoot()->numChildren() - 1);
}

// At each level the direct children are compared before any of them is entered, so a near match
// wins over a deeper one. There is no backtracking: for "a/b" the first "a" found is final, and if
// no "b" is below it the call throws even when another "a" has one.
ElementPtr TestDriver::find(const std::string& vPath) const {
  std::function<ElementPtr(const ElementPtr&, const std::string&)> below =
      [&](const ElementPtr& from, const std::string& name) -> ElementPtr {
    for (int i = 0; i < from->numChildren(); ++i) {
      auto c = from->childAt(i);
      if (c->name() == name) return c;
    }
    for (int i = 0; i < from->numChildren(); ++i)
      if (auto hit = below(from->childAt(i), name)) return hit;
    return nullptr;
  };
  ElementPtr at = Runtime::get().stageRoot()->shared_from_this();
  std::size_t start = 0;
  while (start <= vPath.size()) {
    std::size_t slash = vPath.find('/', start);
    std::string name =
        vPath.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    at = below(at, name);
    if (!at) throw Error("TestDriver.find() no " + vPath);
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  return at;
}

// The bounds against nullptr serve as stage coordinates, which is what press() and release() pass
// on to the runtime.
Point TestDriver::centerOf(const ElementPtr& vElement) const {
  Rect r = vElement->boundsIn(nullptr);
  return {r.x + r.width / 2, r.y + r.height / 2};
}

void TestDriver::moveTo(Point p) {
  runtime().pointerMove(p);
  settle();
}

void TestDriver::press(Point p) {
  runtime().pointerDown(p);
  settle();
}

void TestDriver::release(Point p) {
  runtime().pointerUp(p);
  settle();
}

// Each half settles by itself, so whatever the press sets off has run before the release arrives.
void TestDriver::click(Point p) {
  press(p);
  release(p);
}

void TestDriver::click(const std::string& vPath) {
  click(centerOf(find(vPath)));
}

void TestDriver::key(const std::string& vName, const std::string& vText) {
  runtime().keyDown(vName, vText);
  runtime().keyUp(vName);
  settle();
}

void TestDriver::type(const std::string& vText) {
  for (std::size_t i = 0; i < vText.size();) {
    // One UTF-8 character at a time.
    std::size_t len = 1;
    auto c = static_cast<unsigned char>(vText[i]);
    // The lead byte tells the length: "é" is C3 A9, and C3 is at least C0 but below E0, so two
    // bytes are taken. The character goes to key() as both name and text.
    if (c >= 0xF0)
      len = 4;
    else if (c >= 0xE0)
      len = 3;
    else if (c >= 0xC0)
      len = 2;
    std::string ch = vText.substr(i, len);
    key(ch, ch);
    i += len;
  }
}
