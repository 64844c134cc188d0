// Each component is opened with O_NOFOLLOW from the descriptor of the one before, so a link that
// stands in the folder ends the write with an error instead of leading outside.
#include "FolderWriter.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "Error.h"

namespace {

// Uses errno as it stands at the call, which is why a caller that has to close a descriptor first
// saves errno and puts it back.
[[noreturn]] void fail(const std::string& vWhat) {
  throw Error(vWhat + ": " + std::strerror(errno));
}

}  // namespace

FolderWriter::FolderWriter(const std::string& vRoot) {
  std::error_code error;
  // The error is not looked at here: without a folder the open below fails as well, and reports
  // it.
  std::filesystem::create_directories(vRoot, error);
  mRoot = ::open(vRoot.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (mRoot < 0) fail(vRoot + ": the output folder cannot be opened");
}

FolderWriter::~FolderWriter() {
  if (mCached >= 0) ::close(mCached);
  ::close(mRoot);
}

// The descriptor returned stays the object's own: callers must not close it, and a later call for
// another folder does.
int FolderWriter::openFolder(const std::string& vFolder, const std::string& vEntry) {
  // An empty mCachedFolder means the root but is also the starting value, so the descriptor is
  // tested too.
  if (vFolder == mCachedFolder && mCached >= 0) return mCached;
  // A copy, since the loop closes each descriptor it steps from and mRoot must stay open.
  int fd = ::dup(mRoot);
  if (fd < 0) fail(vEntry + ": the output folder cannot be opened");
  std::size_t start = 0;
  while (start < vFolder.size()) {
    std::size_t end = vFolder.find('/', start);
    if (end == std::string::npos) end = vFolder.size();
    const std::string part = vFolder.substr(start, end - start);
    start = end + 1;
    // Doubled and trailing slashes do no harm: "a//b/" gives "a", an empty part that is skipped,
    // and "b".
    if (part.empty() || part == ".") continue;
    int next = ::openat(fd, part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (next < 0 && errno == ENOENT) {
      // EEXIST means someone else made the name in the meantime; the open below then decides
      // whether it is a folder.
      if (::mkdirat(fd, part.c_str(), 0755) != 0 && errno != EEXIST) {
        const int saved = errno;
        ::close(fd);
        errno = saved;
        fail(vEntry + ": the folder \"" + part + "\" cannot be created");
      }
      next = ::openat(fd, part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    }
    const int saved = errno;
    ::close(fd);
    if (next < 0) {
      errno = saved;
      fail(vEntry + ": \"" + part + "\" is a link or not a folder");
    }
    fd = next;
  }
  // The old folder is given up only after the whole walk has succeeded, so a failed walk leaves
  // the cache usable.
  if (mCached >= 0) ::close(mCached);
  mCached = fd;
  mCachedFolder = vFolder;
  return fd;
}

// "a/b/c.txt" opens "a/b" and leaves "c.txt" in vLeaf; "c.txt" alone opens the root.
int FolderWriter::openParent(const std::string& vPath, std::string& vLeaf) {
  const std::size_t slash = vPath.rfind('/');
  vLeaf = slash == std::string::npos ? vPath : vPath.substr(slash + 1);
  return openFolder(slash == std::string::npos ? std::string() : vPath.substr(0, slash), vPath);
}

void FolderWriter::makeFolder(const std::string& vPath) {
  openFolder(vPath, vPath);
}

void FolderWriter::checkFreeSpace(std::uint64_t vSize, const std::string& vWhat) const {
  struct statvfs disk;
  if (::fstatvfs(mRoot, &disk) != 0) fail(vWhat + ": the free disk cannot be read");
  // Widened before multiplying: 2,000,000 blocks of 4096 bytes are 8,192,000,000, too many for 32
  // bits.
  const std::uint64_t free = static_cast<std::uint64_t>(disk.f_bavail) * disk.f_frsize;
  if (vSize > free)
    throw Error(vWhat + ": needs " + std::to_string(vSize) + " bytes, the disk has " +
                std::to_string(free) + " free");
}

int FolderWriter::createFile(const std::string& vPath, bool& vDirect) {
  std::string leaf;
  const int folder = openParent(vPath, leaf);
  if (leaf.empty() || leaf == ".") throw Error(vPath + ": not a file name");
  constexpr int flags = O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC;
  int fd = -1;
  if (vDirect) {
    fd = ::openat(folder, leaf.c_str(), flags | O_DIRECT, 0644);
    // A file system without direct writes (a tmpfs) refuses the flag.
    if (fd < 0 && errno == EINVAL) vDirect = false;
  }
  // Reached with vDirect cleared by the caller or by the refusal above; after another error the
  // first errno is the one reported.
  if (!vDirect) fd = ::openat(folder, leaf.c_str(), flags, 0644);
  if (fd < 0) fail(vPath + ": the file cannot be created");
  return fd;
}
