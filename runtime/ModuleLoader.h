// Reads module files: JSON text with a version, the stage, the frame rate, the controller class,
// the symbol library and the root clip. A bad file raises an error naming the file and the JSON
// pointer of the fault; no path may lead outside the course folder.
#pragma once

#include <memory>
#include <string>

#include "ModuleData.h"

class ModuleLoader {
 public:
  static constexpr const char* Extension = ".ovm";
  static constexpr int Version = 1;
  // How deep children may nest, by name or inline: far beyond any artwork, and shallow enough
  // for the display tree's own walks.
  static constexpr int MaxDepth = 100;
  // How deep the file's text may nest: the children of MaxDepth levels and their fields.
  static constexpr int MaxNesting = 2 * MaxDepth + 16;

  explicit ModuleLoader(std::string vCourseFolder) : mCourseFolder(std::move(vCourseFolder)) {}

  // vFile is a module name as the program gives it ("Ovan_Menu", "U01A01/U01A01"), relative to
  // the course folder, with or without the extension.
  std::shared_ptr<ModuleData> load(const std::string& vFile) const;
  // Parses module text; vUrl names the file in errors, vFolder holds its assets.
  std::shared_ptr<ModuleData> parse(const std::string& vText, const std::string& vUrl,
                                    const std::string& vFolder) const;
  // The path of a module file in the course folder; throws when it would lead outside it.
  std::string resolve(const std::string& vFile) const;

 private:
  std::string mCourseFolder;
};
