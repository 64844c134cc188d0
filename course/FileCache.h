// The builder's cache of made files (speech, sounds, pictures), named by a digest of what made
// them, so that a rebuild makes only what changed.
#pragma once

#include <string>

class FileCache {
 public:
  explicit FileCache(std::string vFolder);

  // The cached file for vRecipe (everything that decides its content), with extension vExt.
  std::string pathFor(const std::string& vRecipe, const std::string& vExt) const;
  static bool has(const std::string& vPath);
  // Where a maker writes before the file takes its cached name whole.
  static std::string partOf(const std::string& vPath);
  // Gives the part file its name; throws when the maker left none.
  static void commit(const std::string& vPath);

  // Puts a cached file at vTarget: a hard link where the file system allows it, else a copy.
  static void place(const std::string& vCached, const std::string& vTarget);

  const std::string& folder() const { return mFolder; }

 private:
  std::string mFolder;
};
