// One module being built: its symbol library, its root, and the assets (pictures, sounds) its
// folder must hold; written out once the assets are made.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "Json.h"

class ModuleFile {
 public:
  // vPath: the module's file relative to the course folder, without the extension
  // ("Ovan_Menu", "LVL01_U01A01/LVL01_U01A01"); vClass: the controller class.
  ModuleFile(std::string vPath, std::string vClass);

  const std::string& path() const { return mPath; }
  // The folder of the module relative to the course folder ("" for the top).
  std::string folder() const;

  Json& symbol(const std::string& vName) { return mSymbols[vName]; }
  bool has(const std::string& vName) const { return mSymbols.count(vName) != 0; }
  void setRoot(const std::string& vName) { mRoot = vName; }

  // A picture: the bitmap symbol vName showing the cached PNG, kept at pictures/<file>.
  void addPicture(const std::string& vName, const std::string& vCached, double vSize);
  // A sound asset named vName (its name as the controllers play it), kept at sounds/<vName>.
  void addSound(const std::string& vName, const std::string& vCached);
  // A file of the module's own (a video) kept at vFile in its folder.
  void addFile(const std::string& vCached, const std::string& vFile);
  // The three cursors every module offers: arrow, hand and the grabbing hand of drags.
  void addCursors();

  // Writes the module file and puts its assets into its folder under vCourseFolder.
  void write(const std::string& vCourseFolder) const;
  std::size_t assetCount() const { return mAssets.size(); }

 private:
  std::string mPath;
  std::string mClass;
  std::string mRoot = "Main";
  Json::Object mSymbols;
  std::vector<std::pair<std::string, std::string>> mAssets;  // cached file, path in the folder
};
