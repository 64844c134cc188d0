// The download's thread: a resumable partial beside its validator, a byte range checked with
// If-Range, and the whole file linked into place (never over an existing one) after fsync.
#include "FileDownload.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <fstream>
#include <optional>
#include <utility>

namespace fs = std::filesystem;

struct FileDownload::Transfer {
  FileDownload* owner = nullptr;
  std::uint64_t resumeFrom = 0;  // bytes of the partial asked for again with a range
  // The headers of the latest answer (a redirect's are dropped when the next answer begins).
  long status = 0;
  std::string etag, lastModified, contentRange;
  std::optional<std::uint64_t> contentLength;
  // Set once the body begins.
  int fd = -1;
  std::uint64_t offset = 0;  // where this answer's body begins in the file
  std::optional<std::uint64_t> expected;
  std::uint64_t written = 0;
  std::uint64_t flushed = 0;  // of written, handed to the disk already
  double lastPercent = -1;
  // Why the body was refused, when it was.
  std::string httpError, diskError, rangeError;
};

namespace {

constexpr std::uint64_t kFlushStep = 8u << 20;

std::string trim(std::string_view v) {
  while (!v.empty() && (v.front() == ' ' || v.front() == '\t')) v.remove_prefix(1);
  while (!v.empty() &&
         (v.back() == ' ' || v.back() == '\t' || v.back() == '\r' || v.back() == '\n'))
    v.remove_suffix(1);
  return std::string(v);
}

std::optional<std::uint64_t> number(std::string_view v) {
  if (v.empty() || v.size() > 19 || v.find_first_not_of("0123456789") != std::string_view::npos)
    return std::nullopt;
  return std::stoull(std::string(v));
}

std::uint64_t statvfsFree(const fs::path& vFolder) {
  struct statvfs s {};
  if (::statvfs(vFolder.c_str(), &s) != 0) return UINT64_MAX;
  return static_cast<std::uint64_t>(s.f_bavail) * s.f_frsize;
}

// If-Range takes a strong ETag or a date; a weak ETag cannot vouch for the bytes.
std::string validatorOfAnswer(const std::string& vEtag, const std::string& vLastModified) {
  if (!vEtag.empty() && vEtag.rfind("W/", 0) != 0) return vEtag;
  return vLastModified;
}

void removeQuietly(const fs::path& vPath) {
  std::error_code ec;
  fs::remove(vPath, ec);
}

bool writeAll(int vFd, const char* vData, std::size_t vSize, std::string& vError) {
  while (vSize > 0) {
    ssize_t n = ::write(vFd, vData, vSize);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      vError = n < 0 ? std::strerror(errno) : "nothing could be written";
      return false;
    }
    vData += n;
    vSize -= static_cast<std::size_t>(n);
  }
  return true;
}

void syncFolder(const fs::path& vFolder) {
  int fd = ::open(vFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

void FileDownload::setSafeOptions(void* vEasy, const std::string& vUrl, long vConnectSeconds) {
  CURL* e = static_cast<CURL*>(vEasy);
  bool https = vUrl.rfind("https://", 0) == 0;
  curl_easy_setopt(e, CURLOPT_URL, vUrl.c_str());
  curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(e, CURLOPT_MAXREDIRS, 5L);
  // A redirect may not leave the scheme the request began with.
  curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, https ? "https" : "http");
  curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
  curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT, vConnectSeconds);
}

fs::path FileDownload::partOf(const fs::path& vTarget) {
  fs::path p = vTarget;
  p += ".part";
  return p;
}

fs::path FileDownload::validatorOf(const fs::path& vTarget) {
  fs::path p = vTarget;
  p += ".part.validator";
  return p;
}

FileDownload::FileDownload(std::string vUrl, fs::path vTarget, Limits vLimits,
                           std::function<void()> vWake)
    : mUrl(std::move(vUrl)),
      mTarget(std::move(vTarget)),
      mLimits(vLimits),
      mWake(std::move(vWake)) {
  mThread = std::thread([this] { run(); });
}

FileDownload::~FileDownload() {
  mStop = true;
  mThread.join();
}

std::vector<FileDownload::Report> FileDownload::take() {
  std::lock_guard lock(mMutex);
  return std::exchange(mReports, {});
}

void FileDownload::report(Report vReport) {
  {
    std::lock_guard lock(mMutex);
    mReports.push_back(std::move(vReport));
  }
  if (mWake) mWake();
}

std::size_t FileDownload::onHeader(char* vData, std::size_t vSize, std::size_t vCount,
                                   void* vUser) {
  auto* t = static_cast<Transfer*>(vUser);
  std::string_view line(vData, vSize * vCount);
  if (line.rfind("HTTP/", 0) == 0) {
    // A new answer: after a redirect only the last one's headers count.
    auto sp = line.find(' ');
    t->status = sp == std::string_view::npos
                    ? 0
                    : static_cast<long>(number(trim(line.substr(sp + 1, 3))).value_or(0));
    t->etag.clear();
    t->lastModified.clear();
    t->contentRange.clear();
    t->contentLength.reset();
    return vSize * vCount;
  }
  auto colon = line.find(':');
  if (colon == std::string_view::npos) return vSize * vCount;
  std::string name(line.substr(0, colon));
  std::string value = trim(line.substr(colon + 1));
  if (::strcasecmp(name.c_str(), "ETag") == 0)
    t->etag = value;
  else if (::strcasecmp(name.c_str(), "Last-Modified") == 0)
    t->lastModified = value;
  else if (::strcasecmp(name.c_str(), "Content-Range") == 0)
    t->contentRange = value;
  else if (::strcasecmp(name.c_str(), "Content-Length") == 0)
    t->contentLength = number(value);
  return vSize * vCount;
}

std::size_t FileDownload::onData(char* vData, std::size_t vSize, std::size_t vCount, void* vUser) {
  auto* t = static_cast<Transfer*>(vUser);
  FileDownload& d = *t->owner;
  std::size_t n = vSize * vCount;
  if (t->fd < 0) {
    // The first bytes of the body: the answer's status says where they go.
    if (t->status == 206) {
      // "bytes <first>-<last>/<total>": it must go on where the partial ends.
      std::string_view r = t->contentRange;
      auto dash = r.find('-'), slash = r.find('/');
      auto first = r.rfind("bytes ", 0) == 0 && dash != std::string_view::npos
                       ? number(r.substr(6, dash - 6))
                       : std::nullopt;
      if (!first || *first != t->resumeFrom || slash == std::string_view::npos) {
        t->rangeError = "the server resumed at another byte";
        return 0;
      }
      t->offset = t->resumeFrom;
      t->expected = number(r.substr(slash + 1));
      t->fd = ::open(partOf(d.mTarget).c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    } else if (t->status == 200) {
      // The whole file, also when a range was asked for and the file has changed since.
      t->offset = 0;
      t->expected = t->contentLength;
      std::string validator = validatorOfAnswer(t->etag, t->lastModified);
      if (validator.empty()) {
        removeQuietly(validatorOf(d.mTarget));
      } else {
        std::ofstream(validatorOf(d.mTarget), std::ios::trunc) << validator;
      }
      t->fd = ::open(partOf(d.mTarget).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    } else {
      t->httpError = "HTTP " + std::to_string(t->status);
      return 0;
    }
    if (t->fd < 0) {
      t->diskError = std::strerror(errno);
      return 0;
    }
    if (t->expected) {
      std::uint64_t missing = *t->expected > t->offset ? *t->expected - t->offset : 0;
      auto space =
          freeSpace ? freeSpace(d.mTarget.parent_path()) : statvfsFree(d.mTarget.parent_path());
      // A disk filled to its last byte would also fail the store's next write.
      if (missing > space) {
        t->diskError = "not enough free space (" + std::to_string(missing) + " bytes needed, " +
                       std::to_string(space) + " free)";
        return 0;
      }
    }
  }
  if (!writeAll(t->fd, vData, n, t->diskError)) return 0;
  t->written += n;
  // The disk starts on what has come while the rest is still on its way, so that the flush at
  // the end has little left to wait for and the cache holds few unwritten pages.
  if (t->written - t->flushed >= kFlushStep) {
    ::sync_file_range(t->fd, static_cast<off_t>(t->offset + t->flushed),
                      static_cast<off_t>(t->written - t->flushed), SYNC_FILE_RANGE_WRITE);
    t->flushed = t->written;
  }
  if (t->expected && *t->expected > 0) {
    double have = static_cast<double>(t->offset + t->written);
    double pct = std::min(100.0, std::floor(100.0 * have / static_cast<double>(*t->expected)));
    if (pct != t->lastPercent) {
      t->lastPercent = pct;
      Report r;
      r.percent = pct;
      d.report(std::move(r));
    }
  }
  return n;
}

int FileDownload::onProgress(void* vUser, long long, long long, long long, long long) {
  auto* t = static_cast<Transfer*>(vUser);
  return t->owner->mStop ? 1 : 0;
}

void FileDownload::run() {
  const fs::path part = partOf(mTarget), validatorFile = validatorOf(mTarget);
  std::error_code ec;
  Report end;
  end.ended = true;
  if (fs::exists(mTarget, ec)) {
    // Already downloaded: the file stays as it is.
    end.ok = true;
    end.size = fs::file_size(mTarget, ec);
    report(std::move(end));
    return;
  }
  Transfer t;
  t.owner = this;
  std::string validator;
  if (fs::exists(part, ec)) {
    std::ifstream in(validatorFile);
    std::getline(in, validator);
    auto have = fs::file_size(part, ec);
    if (!ec && have > 0 && !validator.empty()) {
      t.resumeFrom = have;
    } else {
      // Bytes nobody can vouch for are no start.
      removeQuietly(part);
      removeQuietly(validatorFile);
      validator.clear();
    }
  }
  CURL* e = curl_easy_init();
  setSafeOptions(e, mUrl, mLimits.connectSeconds);
  curl_easy_setopt(e, CURLOPT_LOW_SPEED_LIMIT, mLimits.lowSpeedBytes);
  curl_easy_setopt(e, CURLOPT_LOW_SPEED_TIME, mLimits.lowSpeedSeconds);
  // Larger reads mean fewer writes to the disk; the memory stays this one buffer.
  curl_easy_setopt(e, CURLOPT_BUFFERSIZE, 256L * 1024);
  curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &FileDownload::onHeader);
  curl_easy_setopt(e, CURLOPT_HEADERDATA, &t);
  curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &FileDownload::onData);
  curl_easy_setopt(e, CURLOPT_WRITEDATA, &t);
  curl_easy_setopt(e, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(e, CURLOPT_XFERINFOFUNCTION, &FileDownload::onProgress);
  curl_easy_setopt(e, CURLOPT_XFERINFODATA, &t);
  curl_slist* headers = nullptr;
  std::string range = std::to_string(t.resumeFrom) + "-";
  if (t.resumeFrom > 0) {
    curl_easy_setopt(e, CURLOPT_RANGE, range.c_str());
    headers = curl_slist_append(headers, ("If-Range: " + validator).c_str());
    curl_easy_setopt(e, CURLOPT_HTTPHEADER, headers);
  }
  CURLcode result = curl_easy_perform(e);
  curl_slist_free_all(headers);
  curl_easy_cleanup(e);

  if (t.fd < 0 && result == CURLE_OK && t.httpError.empty()) {
    if (t.status == 200 || t.status == 206) {
      // An empty body never reached the data callback.
      char none = 0;
      onData(&none, 0, 0, &t);
    } else if (t.status >= 300 || t.status == 0) {
      t.httpError = "HTTP " + std::to_string(t.status);
    }
  }
  bool complete = result == CURLE_OK && t.httpError.empty() && t.diskError.empty() &&
                  t.rangeError.empty() && t.fd >= 0;
  if (complete && t.expected && t.offset + t.written != *t.expected) {
    complete = false;
    t.rangeError = "the answer ended at " + std::to_string(t.offset + t.written) + " of " +
                   std::to_string(*t.expected) + " bytes";
  }
  if (complete && ::fdatasync(t.fd) != 0) {
    complete = false;
    t.diskError = std::strerror(errno);
  }
  if (t.fd >= 0) ::close(t.fd);

  if (complete) {
    // A hard link never replaces a file that another download or a copy put there first.
    if (::link(part.c_str(), mTarget.c_str()) != 0 && errno != EEXIST) {
      end.error = std::strerror(errno);
      removeQuietly(part);
      removeQuietly(validatorFile);
      report(std::move(end));
      return;
    }
    removeQuietly(part);
    removeQuietly(validatorFile);
    syncFolder(mTarget.parent_path());
    end.ok = true;
    end.size = fs::file_size(mTarget, ec);
    report(std::move(end));
    return;
  }
  // A cut (or a stop) keeps a partial that a validator vouches for, to be resumed; anything the
  // server refused, the disk could not hold or that does not join up starts again from zero.
  bool resumable = t.httpError.empty() && t.diskError.empty() && t.rangeError.empty() &&
                   fs::exists(validatorFile, ec) && fs::exists(part, ec);
  if (!resumable) {
    removeQuietly(part);
    removeQuietly(validatorFile);
  }
  if (!t.httpError.empty())
    end.error = t.httpError;
  else if (!t.diskError.empty())
    end.error = "the file cannot be written: " + t.diskError;
  else if (!t.rangeError.empty())
    end.error = t.rangeError;
  else if (mStop)
    end.error = "stopped";
  else
    end.error = curl_easy_strerror(result);
  report(std::move(end));
}
