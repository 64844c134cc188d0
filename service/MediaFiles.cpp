// Path checks for the media folder.
#include "MediaFiles.h"

#include <cstdio>
#include <ctime>
#include <map>

// resolve() compares this with canonical file paths, so links in the folder's own path must be
// resolved here too.
MediaFiles::MediaFiles(const std::filesystem::path& vFolder)
    : mFolder(std::filesystem::weakly_canonical(vFolder)) {}

std::optional<std::filesystem::path> MediaFiles::resolve(const std::string& vRelative) const {
  if (vRelative.empty() || vRelative.size() > 1024) return std::nullopt;
  std::size_t start = 0;
  // The bound is <= so that the empty part after a final slash is checked: for "a/" the second
  // round starts at 2, the size, and refuses it.
  while (start <= vRelative.size()) {
    std::size_t end = vRelative.find('/', start);
    if (end == std::string::npos) end = vRelative.size();
    std::string part = vRelative.substr(start, end - start);
    // The leading dot covers ".", ".." and hidden names. The empty part covers "a//b" and "/a"; an
    // absolute path would otherwise replace mFolder when joined to it.
    if (part.empty() || part.front() == '.' || part.find('\\') != std::string::npos ||
        part.find('\0') != std::string::npos)
      return std::nullopt;
    start = end + 1;
  }
  std::error_code ec;
  auto file = std::filesystem::canonical(mFolder / vRelative, ec);
  if (ec || !std::filesystem::is_regular_file(file, ec)) return std::nullopt;
  // A symbolic link inside the folder may point anywhere: the real path must stay inside.
  auto inside = file.lexically_relative(mFolder);
  // A first component ".." means that the real file lies outside the folder.
  if (inside.empty() || *inside.begin() == "..") return std::nullopt;
  return file;
}

std::string MediaFiles::contentType(const std::filesystem::path& vFile) {
  static const std::map<std::string, std::string> kTypes = {
      {".flv", "video/x-flv"},       {".mp4", "video/mp4"}, {".mp3", "audio/mpeg"},
      {".ogg", "audio/ogg"},         {".png", "image/png"}, {".jpg", "image/jpeg"},
      {".json", "application/json"}, {".txt", "text/plain"}};
  // The match is exact, so ".MP4" gets the general type.
  auto it = kTypes.find(vFile.extension().string());
  return it == kTypes.end() ? "application/octet-stream" : it->second;
}

std::string MediaFiles::etag(const struct stat& vFile) {
  char text[64];
  // The numbers are in hex: 4096 bytes changed at second 256 and nanosecond 16 give "1000-100.10",
  // quotes included.
  std::snprintf(text, sizeof text, "\"%llx-%llx.%lx\"",
                static_cast<unsigned long long>(vFile.st_size),
                static_cast<unsigned long long>(vFile.st_mtim.tv_sec),
                static_cast<unsigned long>(vFile.st_mtim.tv_nsec));
  return text;
}

std::string MediaFiles::lastModified(const struct stat& vFile) {
  std::tm utc{};
  gmtime_r(&vFile.st_mtim.tv_sec, &utc);
  char text[40];
  std::strftime(text, sizeof text, "%a, %d %b %Y %H:%M:%S GMT", &utc);
  return text;
}

bool MediaFiles::rangeApplies(std::string_view vIfRange, const struct stat& vFile) {
  if (vIfRange.empty()) return true;
  // The first character tells the forms apart: a quote opens an ETag, W/ a weak one, and anything
  // else is compared as a date, character by character.
  if (vIfRange.front() == '"') return vIfRange == etag(vFile);
  if (vIfRange.rfind("W/", 0) == 0) return false;
  return vIfRange == lastModified(vFile);
}
