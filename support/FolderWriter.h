// Writes files and folders beneath one output folder and never outside it: no path component is
// followed through a link, and a file appears under its name only once it is written whole.
#pragma once

#include <cstdint>
#include <string>

class FolderWriter {
 public:
  // Creates the folder when it is missing.
  explicit FolderWriter(const std::string& vRoot);
  ~FolderWriter();
  FolderWriter(const FolderWriter&) = delete;
  FolderWriter& operator=(const FolderWriter&) = delete;

  // vPath is relative, "/" between folders; the caller has checked it holds no "..".
  void makeFolder(const std::string& vPath);
  // Replaces an existing file of that name (or a link of that name, never its target).
  void writeFile(const std::string& vPath, const std::uint8_t* vData, std::size_t vSize);

  // Throws when the disk under the folder has fewer than vSize bytes free. Writing checks only
  // for a full disk, which removes the file being written.
  void checkFreeSpace(std::uint64_t vSize, const std::string& vWhat) const;

 private:
  // The descriptor of the folder that holds vPath's last component, created as needed.
  int openParent(const std::string& vPath, std::string& vLeaf);
  // Errors name vEntry, the archive entry being written.
  int openFolder(const std::string& vFolder, const std::string& vEntry);

  int mRoot = -1;
  std::string mCachedFolder;
  int mCached = -1;
  std::string mTempPrefix;
};
