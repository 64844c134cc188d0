// The media files under "/ovanmedia/": a request path names a regular file inside the media
// folder, never one outside it (no "..", no hidden names, no link that leads out); each file's
// validators let a client resume a download only on the same bytes.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include <sys/stat.h>

class MediaFiles {
 public:
  explicit MediaFiles(const std::filesystem::path& vFolder);

  // vRelative is the decoded path after "/ovanmedia/". Nothing when it is not a file inside.
  std::optional<std::filesystem::path> resolve(const std::string& vRelative) const;
  static std::string contentType(const std::filesystem::path& vFile);

  // A strong ETag from the file's size and modification time to the nanosecond, and the time
  // as an HTTP date.
  static std::string etag(const struct stat& vFile);
  static std::string lastModified(const struct stat& vFile);
  // Whether a range asked for with this If-Range (empty: none) may be answered: the ETag or
  // the date must be the file's own, exactly; a weak ETag never is.
  static bool rangeApplies(std::string_view vIfRange, const struct stat& vFile);

 private:
  std::filesystem::path mFolder;
};
