// The module text is compact JSON; its assets are linked from the cache, not copied, where the
// file system allows it.
#include "ModuleFile.h"

#include <filesystem>
#include <fstream>

#include "Art.h"
#include "Error.h"
#include "FileCache.h"
#include "Theme.h"

namespace fs = std::filesystem;

// Gathers a module in memory and puts it on disk in one go. The add methods enter a symbol under
// its name and note which cached file belongs at which relative path; no file is touched until
// write. That call stores the symbols as one document and then places the noted assets beside it,
// so everything must be added before it.
ModuleFile::ModuleFile(std::string vPath, std::string vClass)
    : mPath(std::move(vPath)), mClass(std::move(vClass)) {}

std::string ModuleFile::folder() const {
  auto slash = mPath.rfind('/');
  // "LVL01_U01A01/LVL01_U01A01" gives "LVL01_U01A01"; "Ovan_Menu" has no slash and gives "".
  return slash == std::string::npos ? "" : mPath.substr(0, slash);
}

void ModuleFile::addPicture(const std::string& vName, const std::string& vCached, double vSize) {
  // The first entry under a name wins: a repeat changes neither the symbol nor the asset list,
  // even with another file or size.
  if (has(vName)) return;
  std::string file = "pictures/" + fs::path(vCached).filename().string();
  mSymbols[vName] =
      Json::Object{{"type", "bitmap"}, {"file", file}, {"width", vSize}, {"height", vSize}};
  mAssets.push_back({vCached, file});
}

void ModuleFile::addSound(const std::string& vName, const std::string& vCached) {
  if (has(vName)) return;
  std::string file = "sounds/" + vName;
  mSymbols[vName] = Json::Object{{"type", "sound"}, {"file", file}};
  mAssets.push_back({vCached, file});
}

void ModuleFile::addCursors() {
  // An arrow, a pointing hand and a closed hand, each dark with a white edge so it shows on
  // every background.
  auto cursor = [&](const std::string& vName, const std::string& vPath, double vX, double vY) {
    std::string drawing = vName + "_Shape";
    Json edge = Art::outline(vPath, Theme::White, 3);
    Json fill = Art::shape(vPath, Theme::Ink);
    mSymbols[drawing] = Art::clip(1, {edge, fill});
    mSymbols[vName] =
        Json::Object{{"type", "cursor"}, {"symbol", drawing}, {"hotX", vX}, {"hotY", vY}};
  };
  // The hot spot is the arrow's tip, where its path starts.
  cursor("UI_CursorArrow", "M0 0 L0 26 L7 20 L12 31 L17 29 L12 18 L21 18 Z", 0, 0);
  cursor("UI_CursorHand",
         "M9 0 C12 0 13 2 13 4 V13 C14 11 18 11 19 13 C20 11 24 11 25 14 C26 12 30 12 30 16 V26 "
         "C30 32 26 36 20 36 H15 C11 36 8 34 6 30 L1 21 C0 18 3 16 6 18 L6 4 C6 2 7 0 9 0 Z",
         9, 1);
  cursor("UI_CursorDrag",
         "M6 10 C6 6 12 6 12 9 C12 5 18 5 18 9 C18 5 24 5 24 10 C25 7 30 8 30 12 V24 C30 31 26 34 "
         "20 34 H14 C9 34 6 31 4 27 L2 20 C1 17 5 15 6 18 Z",
         16, 18);
}

void ModuleFile::write(const std::string& vCourseFolder) const {
  fs::path file = fs::path(vCourseFolder) / (mPath + ".ovm");
  // An output stream creates no folders, so the module's own must exist before the file is opened.
  fs::create_directories(file.parent_path());
  Json doc =
      Json::Object{{"version", 1},    {"stage", Json::Object{{"width", 1024}, {"height", 768}}},
                   {"frameRate", 24}, {"class", mClass},
                   {"root", mRoot},   {"symbols", mSymbols}};
  std::ofstream out(file, std::ios::binary);
  out << doc.dump();
  // A failed open also leaves the stream failed, so this one test covers it too. The throw comes
  // before any asset is placed.
  if (!out) throw Error("ovan-course: cannot write " + file.string());
  fs::path here = file.parent_path();
  for (const auto& [cached, rel] : mAssets) FileCache::place(cached, (here / rel).string());
}
