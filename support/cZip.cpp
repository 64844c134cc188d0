// Unpacking of the expansion archive: the reader checks each entry's header, the workers stream
// it into the staging folder and check it, and the staging folder moves into place at the end.
#include "cZip.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <thread>

#include "Error.h"
#include "FolderWriter.h"
#include "StagingFolder.h"
#include "UnpackWorkers.h"
#include "ZipReader.h"
#include "cSys.h"

namespace {

// More than four threads only wait on each other inside the file system.
constexpr unsigned MaxThreads = 4;

// One ratio for the whole process, atomic so that it may be set while another thread unpacks;
// fUnZip reads it once, so its bound and its error text agree.
std::atomic<std::uint64_t> unpackRatio{200};

// Owns the descriptor, which the destructor closes; copying is barred because two owners would
// close it twice.
class FileSource : public ZipReader::Source {
 public:
  explicit FileSource(const std::string& vPath) : mPath(vPath) {
    mFd = ::open(vPath.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat info;
    if (mFd < 0 || ::fstat(mFd, &info) != 0)
      throw Error("cZip.fUnZip() " + vPath + ": " + std::strerror(errno));
    mSize = static_cast<std::uint64_t>(info.st_size);
  }
  ~FileSource() override { ::close(mFd); }
  FileSource(const FileSource&) = delete;
  FileSource& operator=(const FileSource&) = delete;

  std::uint64_t size() const override { return mSize; }

  void read(std::uint64_t vAt, std::uint8_t* vOut, std::size_t vCount) override {
    // pread may return fewer bytes than asked, so the loop goes on until the count is met. An
    // interrupted call is repeated; the end of the file counts as an error, so a caller never gets
    // a partly filled buffer. The explicit offset keeps calls independent of a shared file
    // position.
    while (vCount > 0) {
      const ssize_t n = ::pread(mFd, vOut, vCount, static_cast<off_t>(vAt));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) throw Error(mPath + ": the archive cannot be read");
      vOut += n;
      vAt += static_cast<std::uint64_t>(n);
      vCount -= static_cast<std::size_t>(n);
    }
  }

 private:
  std::string mPath;
  int mFd = -1;
  std::uint64_t mSize = 0;
};

std::string fileUrl(const std::string& vPath) {
  std::error_code error;
  const std::filesystem::path absolute = std::filesystem::absolute(vPath, error);
  return "file://" + (error ? vPath : absolute.string());
}

}  // namespace

std::string cZip::fExpansionFile(const std::string& vHomeFolder, const std::string& vProjectName,
                                 const std::string& vProjectVersion) {
  return vHomeFolder + "/Android/obb/air." + vProjectName + "/main." + vProjectVersion + ".air." +
         vProjectName + ".obb";
}

void cZip::fExpansionUnpack(const std::string& vHomeFolder, const std::string& vStorageFolder,
                            const std::string& vProjectName, const std::string& vProjectVersion,
                            const std::string& vSaveFolder, bool vDeleteZip, bool vfTrace) {
  fUnZip(fExpansionFile(vHomeFolder, vProjectName, vProjectVersion),
         vStorageFolder + "/" + (vSaveFolder.empty() ? vProjectName : vSaveFolder), vDeleteZip,
         vfTrace);
}

std::uint64_t cZip::pUnpackRatio() {
  return unpackRatio;
}

void cZip::pUnpackRatio(std::uint64_t vRatio) {
  unpackRatio = vRatio;
}

void cZip::fUnZip(const std::string& vFileIn, const std::string& vFileOut, bool vDeletePackage,
                  bool vfTrace) {
  try {
    FileSource source(vFileIn);
    if (vfTrace) {
      cSys::fTrace("url = " + fileUrl(vFileIn) + "\n");
      cSys::fTrace("zfile.size = " + std::to_string(source.size()) + "\n");
    }
    const std::uint64_t ratio = pUnpackRatio();
    // Stops at UINT64_MAX instead of wrapping round to a small bound. A ratio of 200 and an
    // archive of 1000 bytes give 200000; a ratio of 0 skips the division and gives a bound of 0.
    const std::uint64_t bound =
        ratio != 0 && source.size() > UINT64_MAX / ratio ? UINT64_MAX : source.size() * ratio;
    ZipReader reader(source, ZipReader::Limits{.maxTotal = bound});
    // The whole unpacked size is checked first, so that an archive too large for its bound or for
    // the disk is refused before any of it is written; every entry is held to the size given.
    StagingFolder staging(vFileOut);
    FolderWriter(staging.path()).checkFreeSpace(reader.listedSize(), "archive");
    if (reader.listedSize() > bound)
      throw Error("archive: unpacks to " + std::to_string(reader.listedSize()) +
                  " bytes, more than " + std::to_string(ratio) + " times the archive's size");
    std::vector<ZipReader::Entry> entries;
    {
      // The inner block destroys the workers before the staging folder is committed.
      // hardware_concurrency() may answer 0 when it cannot tell, which the clamp turns into one
      // thread; 16 become four.
      UnpackWorkers workers(reader, staging.path(),
                            std::clamp(std::thread::hardware_concurrency(), 1u, MaxThreads));
      ZipReader::Entry entry;
      while (reader.next(entry)) {
        if (vfTrace) {
          cSys::fTrace("fileName= " + entry.name + "\n");
          cSys::fTrace("outFile = " + fileUrl(vFileOut + "/" + entry.name) + "\n");
        }
        // Handed over before the move below, which leaves entry's contents unspecified until
        // next() fills it again.
        workers.add(entry);
        entries.push_back(std::move(entry));
      }
      // Comes before commit(), so an error raised here skips the commit.
      workers.finish();
    }
    staging.commit(entries);
  } catch (const Error& error) {
    // Errors from opening the file already carry the prefix and pass unchanged; others gain it and
    // the archive's path, so the caller sees the prefix once. Exceptions of other types are not
    // reworded.
    const std::string prefix = "cZip.fUnZip() ";
    const std::string what = error.what();
    throw Error(what.starts_with(prefix) ? what : prefix + vFileIn + ": " + what);
  }
  // Reached only after the commit, so an archive that failed to unpack is kept. If the deletion
  // itself fails, the error is raised although the unpacked folder is already in place.
  if (vDeletePackage && ::unlink(vFileIn.c_str()) != 0)
    throw Error("cZip.fUnZip() " + vFileIn +
                ": unpacked, but cannot be deleted: " + std::strerror(errno));
}
