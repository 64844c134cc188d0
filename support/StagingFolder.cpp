// Nothing is renamed into the target before the data is on the disk, so that a power cut never
// leaves an empty file in place of a good one; and the archive is only deleted after this.
#include "StagingFolder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "Error.h"

namespace fs = std::filesystem;

namespace {

[[noreturn]] void failOn(const std::string& vWhat) {
  throw Error(vWhat + ": " + std::strerror(errno));
}

// Closes its descriptor at the end of the scope, also when an error is thrown. A failed open may
// be put in: the negative value is kept for the caller to test and is not closed.
class Fd {
 public:
  explicit Fd(int vFd) : mFd(vFd) {}
  ~Fd() {
    if (mFd >= 0) ::close(mFd);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return mFd; }

 private:
  int mFd;
};

// syncfs writes out the whole file system that holds vFolder, so one call covers every unpacked
// file without opening each again.
void flushDisk(int vFolder, const std::string& vWhat) {
  if (::syncfs(vFolder) != 0) failOn(vWhat + ": cannot be flushed to the disk");
}

}  // namespace

StagingFolder::StagingFolder(const std::string& vTarget) {
  std::error_code error;
  fs::path target = fs::absolute(vTarget, error).lexically_normal();
  if (error) failOn(vTarget + ": not a folder name to unpack into");
  // "/data/out/" has an empty last component and becomes "/data/out". The root has no relative
  // part and stays as it is, which leaves mLeaf empty below.
  if (target.filename().empty() && target.has_relative_path()) target = target.parent_path();
  mTarget = target.string();
  fs::path parent = target.parent_path();
  mLeaf = target.filename().string();
  // Beside a target that is a mount point (or the root) a rename would cross file systems: the
  // staging folder then goes inside it, under a name no entry may take.
  struct stat targetInfo, parentInfo;
  mInside = mLeaf.empty() ||
            (::stat(mTarget.c_str(), &targetInfo) == 0 && S_ISDIR(targetInfo.st_mode) &&
             ::stat(parent.c_str(), &parentInfo) == 0 && targetInfo.st_dev != parentInfo.st_dev);
  if (mInside) parent = target;
  // "/data/out" is staged in "/data/.out.unpacking", a mount point "/mnt/disk" in
  // "/mnt/disk/.unpacking".
  mStagingLeaf = mInside ? std::string(".unpacking") : "." + mLeaf + ".unpacking";
  mPath = (parent / mStagingLeaf).string();

  fs::create_directories(parent, error);
  mParent = ::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (mParent < 0) failOn(parent.string() + ": the folder cannot be opened");
  // A leftover that cannot be removed shows up in the mkdirat below, which fails on an existing
  // name; so staging starts from an empty folder.
  fs::remove_all(mPath, error);
  if (::mkdirat(mParent, mStagingLeaf.c_str(), 0755) != 0) {
    // The destructor does not run for a constructor that throws, so mParent is closed by hand.
    const int saved = errno;
    ::close(mParent);
    errno = saved;
    failOn(mPath + ": the staging folder cannot be made");
  }
}

StagingFolder::~StagingFolder() {
  std::error_code error;
  fs::remove_all(mPath, error);
  ::close(mParent);
}

void StagingFolder::commit(const std::vector<ZipReader::Entry>& vEntries) {
  const Fd staging(::open(mPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (staging.get() < 0) failOn(mPath + ": the staging folder cannot be opened");
  flushDisk(staging.get(), mPath);

  // When staging is inside the target, mParent is the target itself; the copy lets Fd close its
  // own descriptor.
  const Fd target(mInside ? ::dup(mParent)
                          : ::openat(mParent, mLeaf.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (target.get() < 0) {
    if (errno != ENOENT) failOn(mTarget + ": the output folder cannot be opened");
    if (::renameat(mParent, mStagingLeaf.c_str(), mParent, mLeaf.c_str()) != 0)
      failOn(mTarget + ": the unpacked folder cannot be put in place");
    // The rename changed an entry of the parent folder, so it is the parent that has to reach the
    // disk.
    if (::fsync(mParent) != 0) failOn(mTarget + ": cannot be flushed to the disk");
    return;
  }
  // Every entry is checked before the first one moves, so a refusal here finds the target
  // untouched.
  for (const ZipReader::Entry& entry : vEntries) check(target.get(), entry);
  moveInto(staging.get(), target.get(), "");
  flushDisk(target.get(), mTarget);
}

// Follows the entry's path through the target as it stands now and changes nothing. The first
// component that is missing ends the walk, since nothing can be in the way below it.
void StagingFolder::check(int vTarget, const ZipReader::Entry& vEntry) const {
  if (vEntry.path.empty()) return;
  // The staging folder itself stands in the target here, so an entry such as ".unpacking/a" would
  // collide with it.
  if (mInside && vEntry.path.substr(0, vEntry.path.find('/')) == mStagingLeaf)
    throw Error(vEntry.name + ": the name is kept for unpacking into this folder");
  int folder = ::dup(vTarget);
  std::size_t start = 0;
  while (true) {
    const std::size_t slash = vEntry.path.find('/', start);
    // For the last component slash is npos, and substr then runs to the end of the path.
    const std::string part = vEntry.path.substr(start, slash - start);
    if (slash == std::string::npos) {
      struct stat info;
      const int found = ::fstatat(folder, part.c_str(), &info, AT_SYMLINK_NOFOLLOW);
      ::close(folder);
      if (found != 0) return;
      if (vEntry.folder && !S_ISDIR(info.st_mode))
        throw Error(vEntry.name + ": \"" + part + "\" is a link or not a folder");
      // A link passes where a file goes: the rename later replaces the link itself and does not
      // touch what it points to.
      if (!vEntry.folder && S_ISDIR(info.st_mode))
        throw Error(vEntry.name + ": a folder stands where the file goes");
      return;
    }
    const int next =
        ::openat(folder, part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    const int saved = errno;
    ::close(folder);
    if (next < 0) {
      if (saved == ENOENT) return;
      throw Error(vEntry.name + ": \"" + part + "\" is a link or not a folder");
    }
    folder = next;
    start = slash + 1;
  }
}

// A folder that the target lacks moves whole; one that it has is entered, and files replace
// files. The check has made sure that nothing else stands in the way.
void StagingFolder::moveInto(int vFrom, int vTo, const std::string& vWhere) const {
  // The names are gathered before anything moves, because renaming entries out of a folder while
  // readdir goes through it may upset the listing.
  std::vector<std::pair<std::string, bool>> children;
  {
    // closedir closes the descriptor it was given, and vFrom is still needed for the renames.
    DIR* dir = ::fdopendir(::dup(vFrom));
    if (!dir) failOn(mPath + "/" + vWhere + ": the staging folder cannot be read");
    while (const dirent* e = ::readdir(dir)) {
      const std::string name = e->d_name;
      if (name == "." || name == "..") continue;
      bool folder = e->d_type == DT_DIR;
      // Some file systems do not give the type with the name, so it is asked for separately.
      if (e->d_type == DT_UNKNOWN) {
        struct stat info;
        folder =
            ::fstatat(vFrom, e->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(info.st_mode);
      }
      children.emplace_back(name, folder);
    }
    ::closedir(dir);
  }
  for (const auto& [name, folder] : children) {
    const std::string where = vWhere + name;
    struct stat info;
    if (folder && ::fstatat(vTo, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 &&
        S_ISDIR(info.st_mode)) {
      const Fd from(::openat(vFrom, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
      const Fd to(::openat(vTo, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
      if (from.get() < 0 || to.get() < 0) failOn(where + ": the folder cannot be opened");
      // With "a/x" staged and "a" already in the target, this enters "a" and renames only "x". The
      // emptied staging folder stays behind for the destructor to remove.
      moveInto(from.get(), to.get(), where + "/");
    } else if (::renameat(vFrom, name.c_str(), vTo, name.c_str()) != 0) {
      failOn(where + ": cannot be put in place");
    }
  }
}
