// Makes files and folders beneath one folder and never outside it: no path component is followed
// through a link.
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
  // Opens the file for writing, emptied, and returns its descriptor for the caller to close. A
  // link of that name is refused, never followed. vDirect asks for writes that go to the disk
  // without the page cache (O_DIRECT), where the file system has them; vDirect tells whether
  // the file was opened so.
  int createFile(const std::string& vPath, bool& vDirect);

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
};
