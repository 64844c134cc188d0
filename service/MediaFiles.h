// The media files under "/ovanmedia/": a request path names a regular file inside the media
// folder, never one outside it (no "..", no hidden names, no link that leads out).
#pragma once

#include <filesystem>
#include <optional>
#include <string>

class MediaFiles {
 public:
  explicit MediaFiles(const std::filesystem::path& vFolder);

  // vRelative is the decoded path after "/ovanmedia/". Nothing when it is not a file inside.
  std::optional<std::filesystem::path> resolve(const std::string& vRelative) const;
  static std::string contentType(const std::filesystem::path& vFile);

 private:
  std::filesystem::path mFolder;
};
