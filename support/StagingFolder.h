// A folder beside the output folder that an archive is unpacked into and that moves into place
// only once every entry is whole, so that a refused archive leaves the output folder as it was.
#pragma once

#include <string>
#include <vector>

#include "ZipReader.h"

class StagingFolder {
 public:
  // Makes ".<name>.unpacking" beside vTarget (a leftover of an interrupted run is removed first),
  // and vTarget's parent folders as needed; inside vTarget, as ".unpacking", when vTarget is a
  // mount point.
  explicit StagingFolder(const std::string& vTarget);
  // Removes what is left of the staging folder: everything, unless it was moved into place.
  ~StagingFolder();
  StagingFolder(const StagingFolder&) = delete;
  StagingFolder& operator=(const StagingFolder&) = delete;

  const std::string& path() const { return mPath; }

  // Flushes what was written to the disk, then puts it in place. Into a missing target folder
  // that is one rename. Into an existing one every entry's place is checked first (a link or a
  // file where a folder goes, a folder where a file goes are refused, and the target is left as
  // it was), then each file and each folder new to the target is renamed into place, replacing
  // files of the same name.
  void commit(const std::vector<ZipReader::Entry>& vEntries);

 private:
  void check(int vTarget, const ZipReader::Entry& vEntry) const;
  void moveInto(int vFrom, int vTo, const std::string& vWhere) const;

  std::string mTarget;
  std::string mPath;
  std::string mLeaf, mStagingLeaf;
  int mParent = -1;  // the folder that holds the staging folder
  bool mInside = false;
};
