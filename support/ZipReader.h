// Reads a ZIP archive's entries in the order of their local headers, each whole in memory, and
// rejects what cannot be unpacked as it stands: unsafe names, links and devices, sizes that do
// not hold, damaged data and CRC-32 mismatches.
#pragma once

#include <cstdint>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "Inflate.h"

class ZipReader {
 public:
  // Random access to the archive's bytes: a file, or memory for the fuzz targets.
  class Source {
   public:
    virtual ~Source() = default;
    virtual std::uint64_t size() const = 0;
    // Throws when the bytes cannot be read.
    virtual void read(std::uint64_t vAt, std::uint8_t* vOut, std::size_t vCount) = 0;
  };

  struct Limits {
    std::uint64_t maxEntry = std::numeric_limits<std::uint32_t>::max();
    std::uint64_t maxTotal = std::numeric_limits<std::uint64_t>::max();
  };

  struct Entry {
    std::string name;  // "/" between folders; a folder's name ends with "/"
    bool folder = false;
    bool deflated = false;
    std::uint32_t crc = 0;
    std::uint32_t size = 0;
    std::vector<std::uint8_t> packed;  // the data as it stands in the archive
    std::vector<std::uint8_t> data;    // the content, once unpacked
  };

  // Reads the central directory and checks every name and kind before any entry is given out.
  // Errors name the entry, as "<name>: <what is wrong>".
  explicit ZipReader(Source& vSource);
  ZipReader(Source& vSource, Limits vLimits);

  // The next entry with its data as packed, false after the last. Its header is checked.
  bool next(Entry& vEntry);
  // Inflates the entry's data (stored data is taken over as it is) and checks its size and its
  // CRC-32. Touches nothing but the entry, so entries can be unpacked on several threads.
  static void unpack(Entry& vEntry, Inflate& vInflate);

  // The unpacked size that the central directory gives, for the free-disk check before writing.
  std::uint64_t listedSize() const { return mTotalListed; }

 private:
  struct Listed {
    std::string name;
    std::uint32_t size = 0;
    bool seen = false;
  };

  void readCentralDirectory();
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
