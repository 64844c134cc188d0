// Reads a ZIP archive's entries in the order of their local headers and streams each one's data
// out in pieces, rejecting what cannot be unpacked as it stands: unsafe names, links and devices,
// a file and a folder of one name, sizes that do not hold, damaged data and CRC-32 mismatches.
#pragma once

#include <cstdint>
#include <limits>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "StreamInflater.h"

class ZipReader {
 public:
  // Random access to the archive's bytes: a file, or memory for the fuzz targets.
  class Source {
   public:
    virtual ~Source() = default;
    virtual std::uint64_t size() const = 0;
    // Throws when the bytes cannot be read. Called from several threads at once.
    virtual void read(std::uint64_t vAt, std::uint8_t* vOut, std::size_t vCount) = 0;
  };

  struct Limits {
    std::uint64_t maxEntry = std::numeric_limits<std::uint32_t>::max();
    std::uint64_t maxTotal = std::numeric_limits<std::uint64_t>::max();
  };

  struct Entry {
    std::string name;  // "/" between folders; a folder's name ends with "/"
    std::string path;  // what the name stands for: no empty or "." parts, no "/" at the end
    bool folder = false;
    bool deflated = false;
    // False when a later entry has the same name: it is still checked, but never written.
    bool last = true;
    std::uint32_t crc = 0;
    std::uint32_t size = 0;
    std::uint32_t packedSize = 0;
    std::uint64_t dataAt = 0;  // where the data stands in the archive
  };

  // Reads the central directory and checks every name and kind before any entry is given out.
  // Errors name the entry, as "<name>: <what is wrong>".
  explicit ZipReader(Source& vSource);
  ZipReader(Source& vSource, Limits vLimits);

  // The next entry, false after the last. Its header is checked; its data is not read yet.
  bool next(Entry& vEntry);
  // Hands the entry's content to vOut in pieces (inflated, or as stored) and checks its size and
  // its CRC-32 at the end; vOut has then seen the whole entry. vBuffer is the caller's, for
  // stored data. Several threads may unpack entries at once, each with its own inflater.
  void unpack(const Entry& vEntry, StreamInflater& vInflater, StreamInflater::Output& vOut,
              std::span<std::uint8_t> vBuffer) const;

  // The unpacked size that the central directory gives, for the free-disk check before writing.
  std::uint64_t listedSize() const { return mTotalListed; }

 private:
  struct Listed {
    std::string name;
    std::uint32_t size = 0;
    bool seen = false;
    bool last = true;
  };

  void readCentralDirectory();
  void checkPaths();
  bool finish() const;
  std::vector<std::uint8_t> readBytes(std::uint64_t vAt, std::size_t vCount);

  Source& mSource;
  Limits mLimits;
  std::map<std::uint64_t, Listed> mListed;  // by the offset of the local header
  std::uint64_t mDirectoryAt = 0;
  std::uint64_t mAt = 0;
  std::uint64_t mTotal = 0;
  std::uint64_t mTotalListed = 0;
  std::vector<std::uint8_t> mHead;
};
