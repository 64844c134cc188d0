// Digests are 64-bit FNV-1a: stable across runs and machines, which is all a cache key needs.
#include "FileCache.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>

#include "Error.h"

namespace fs = std::filesystem;

// An entry is named by pathFor, written by its maker at partOf that name, renamed by commit and
// put where it is wanted by place.
FileCache::FileCache(std::string vFolder) : mFolder(std::move(vFolder)) {
  fs::create_directories(mFolder);
}

std::string FileCache::pathFor(const std::string& vRecipe, const std::string& vExt) const {
  std::uint64_t h = 1469598103934665603ull;
  for (unsigned char c : vRecipe) {
    h ^= c;
    h *= 1099511628211ull;
  }
  char name[32];
  std::snprintf(name, sizeof name, "%016llx", static_cast<unsigned long long>(h));
  return mFolder + "/" + name + vExt;
}

// An empty file counts as missing.
bool FileCache::has(const std::string& vPath) {
  std::error_code ec;
  return fs::is_regular_file(vPath, ec) && fs::file_size(vPath, ec) > 0;
}

// The part file lies in the folder of the final name, so the rename in commit stays within one
// file system.
std::string FileCache::partOf(const std::string& vPath) {
  fs::path p(vPath);
  return (p.parent_path() / ("part-" + p.filename().string())).string();
}

void FileCache::commit(const std::string& vPath) {
  std::error_code ec;
  fs::rename(partOf(vPath), vPath, ec);
  if (ec) throw Error("ovan-course: no file was made for " + vPath);
}

void FileCache::place(const std::string& vCached, const std::string& vTarget) {
  fs::create_directories(fs::path(vTarget).parent_path());
  std::error_code ec;
  // The old target goes first: a hard link cannot be made over an existing name, and copying onto
  // an old link would write into the cache entry that shares its data.
  fs::remove(vTarget, ec);
  fs::create_hard_link(vCached, vTarget, ec);
  if (!ec) return;
  fs::copy_file(vCached, vTarget, fs::copy_options::overwrite_existing, ec);
  if (ec)
    throw Error("ovan-course: cannot put " + vCached + " at " + vTarget + ": " + ec.message());
}
