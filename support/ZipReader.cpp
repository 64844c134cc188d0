// The archive is walked by its local headers, as they stand in order; the central directory is
// read first only to learn each entry's kind (links and devices live only there) and to make
// sure that the walk reaches every listed entry.
#include "ZipReader.h"

#include <algorithm>
#include <set>

#include "Crc32.h"
#include "Error.h"

namespace {

constexpr std::uint32_t LocalSignature = 0x04034B50;
constexpr std::uint32_t CentralSignature = 0x02014B50;
constexpr std::uint32_t EndSignature = 0x06054B50;
constexpr std::size_t LocalHeaderSize = 30;
constexpr std::size_t CentralHeaderSize = 46;
constexpr std::size_t EndRecordSize = 22;
constexpr std::uint16_t MethodStored = 0;
constexpr std::uint16_t MethodDeflate = 8;
constexpr std::uint16_t FlagEncrypted = 1 << 0;
constexpr std::uint16_t FlagDataDescriptor = 1 << 3;
constexpr std::uint8_t HostUnix = 3;
constexpr std::uint32_t UnixTypeMask = 0170000;
constexpr std::uint32_t UnixFile = 0100000;
constexpr std::uint32_t UnixFolder = 0040000;
// Bytes read after a local header in the same read, enough for the names of a course.
constexpr std::size_t HeadSlack = 512;
// DEFLATE cannot inflate past 1032 bytes per byte of input; a header that says more lies.
constexpr std::uint64_t MaxInflateRatio = 1032;
// The central directory is read whole: 65535 entries with names of a few hundred bytes fit.
constexpr std::uint32_t MaxDirectorySize = 16 << 20;
// No file system takes a longer path.
constexpr std::size_t MaxNameSize = 4096;

std::uint16_t le16(const std::uint8_t* p) {
  return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}
std::uint32_t le32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

// Names go into messages and logs with their control characters written as \xNN.
std::string printable(const std::string& vName) {
  static const char* const digits = "0123456789abcdef";
  std::string out;
  for (unsigned char c : vName) {
    if (c < 0x20 || c == 0x7F) {
      out += "\\x";
      out += digits[c >> 4];
      out += digits[c & 15];
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

[[noreturn]] void reject(const std::string& vName, const std::string& vWhat) {
  throw Error(printable(vName) + ": " + vWhat);
}

// Names are paths inside the output folder: relative, "/" between folders, no way up, nothing a
// file system would read as a drive, and no bytes that a terminal or a log would act on.
void checkName(const std::string& vName) {
  if (vName.empty()) reject("(entry without a name)", "the name is empty");
  if (vName.front() == '/') reject(vName, "the name is an absolute path");
  if (vName.size() >= 2 && vName[1] == ':' &&
      ((vName[0] >= 'A' && vName[0] <= 'Z') || (vName[0] >= 'a' && vName[0] <= 'z')))
    reject(vName, "the name begins with a drive letter");
  for (unsigned char c : vName) {
    if (c == '\\') reject(vName, "the name holds a backslash");
    if (c < 0x20 || c == 0x7F) reject(vName, "the name holds a control character");
  }
  std::size_t start = 0;
  while (start <= vName.size()) {
    std::size_t end = vName.find('/', start);
    if (end == std::string::npos) end = vName.size();
    if (vName.compare(start, end - start, "..") == 0) reject(vName, "the name holds \"..\"");
    start = end + 1;
  }
}

// The path a name stands for: empty and "." components dropped, no "/" at the end.
std::string normalPath(const std::string& vName) {
  std::string path;
  std::size_t start = 0;
  while (start < vName.size()) {
    std::size_t end = vName.find('/', start);
    if (end == std::string::npos) end = vName.size();
    if (end > start && vName.compare(start, end - start, ".") != 0) {
      if (!path.empty()) path += '/';
      path.append(vName, start, end - start);
    }
    start = end + 1;
  }
  return path;
}

class EntryInput : public StreamInflater::Input {
 public:
  EntryInput(ZipReader::Source& vSource, std::uint64_t vAt, std::uint64_t vSize)
      : mSource(vSource), mAt(vAt), mLeft(vSize) {}
  std::size_t read(std::uint8_t* vOut, std::size_t vMax) override {
    const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(vMax, mLeft));
    if (n > 0) mSource.read(mAt, vOut, n);
    mAt += n;
    mLeft -= n;
    return n;
  }

 private:
  ZipReader::Source& mSource;
  std::uint64_t mAt, mLeft;
};

class SummedOutput : public StreamInflater::Output {
 public:
  explicit SummedOutput(StreamInflater::Output& vOut) : mOut(vOut) {}
  void write(const std::uint8_t* vData, std::size_t vSize) override {
    mCrc.add(vData, vSize);
    mOut.write(vData, vSize);
  }
  std::uint32_t crc() const { return mCrc.value(); }

 private:
  StreamInflater::Output& mOut;
  Crc32 mCrc;
};

}  // namespace

ZipReader::ZipReader(Source& vSource) : ZipReader(vSource, Limits{}) {}

ZipReader::ZipReader(Source& vSource, Limits vLimits) : mSource(vSource), mLimits(vLimits) {
  readCentralDirectory();
}

std::vector<std::uint8_t> ZipReader::readBytes(std::uint64_t vAt, std::size_t vCount) {
  std::vector<std::uint8_t> bytes(vCount);
  mSource.read(vAt, bytes.data(), vCount);
  return bytes;
}

void ZipReader::readCentralDirectory() {
  const std::uint64_t size = mSource.size();
  if (size < EndRecordSize) reject("archive", "too short for a ZIP archive");
  // The end record sits in the last 22 bytes, or before a comment of at most 65535 bytes.
  const std::uint64_t tailSize = std::min<std::uint64_t>(size, EndRecordSize + 0xFFFF);
  const std::vector<std::uint8_t> tail = readBytes(size - tailSize, tailSize);
  std::uint64_t end = tailSize;
  for (std::uint64_t i = tailSize - EndRecordSize + 1; i-- > 0;) {
    if (le32(&tail[i]) == EndSignature && i + EndRecordSize + le16(&tail[i + 20]) == tailSize) {
      end = i;
      break;
    }
  }
  if (end == tailSize) reject("archive", "no end of the central directory (the file is cut)");
  const std::uint8_t* e = &tail[end];
  const std::uint16_t count = le16(e + 10);
  const std::uint32_t directorySize = le32(e + 12);
  const std::uint32_t directoryAt = le32(e + 16);
  if (count == 0xFFFF || directorySize == 0xFFFFFFFF || directoryAt == 0xFFFFFFFF)
    reject("archive", "ZIP64 archives are not supported");
  const std::uint64_t endAt = size - tailSize + end;
  if (static_cast<std::uint64_t>(directoryAt) + directorySize > endAt)
    reject("archive", "the central directory lies outside the file");
  if (directorySize > MaxDirectorySize)
    reject("archive", "a central directory of more than " + std::to_string(MaxDirectorySize) +
                          " bytes is not supported");
  mDirectoryAt = directoryAt;

  const std::vector<std::uint8_t> directory = readBytes(directoryAt, directorySize);
  std::size_t at = 0;
  for (std::uint16_t i = 0; i < count; ++i) {
    if (at + CentralHeaderSize > directory.size() || le32(&directory[at]) != CentralSignature)
      reject("archive", "the central directory is damaged");
    const std::uint8_t* h = &directory[at];
    const std::size_t nameSize = le16(h + 28);
    const std::size_t recordSize = CentralHeaderSize + nameSize + le16(h + 30) + le16(h + 32);
    if (at + recordSize > directory.size()) reject("archive", "the central directory is damaged");
    const std::string name(reinterpret_cast<const char*>(h + CentralHeaderSize), nameSize);
    checkName(name);
    if (nameSize > MaxNameSize) reject(name.substr(0, 64) + "...", "the name is too long");
    if (h[5] == HostUnix) {
      const std::uint32_t type = (le32(h + 38) >> 16) & UnixTypeMask;
      if (type != 0 && type != UnixFile && type != UnixFolder)
        reject(name, "neither a plain file nor a folder (a link or a device)");
    }
    // Sizes that cannot hold are refused here, before the bounds are judged on them.
    const std::uint32_t packedSize = le32(h + 20);
    const std::uint32_t size = le32(h + 24);
    if (le16(h + 10) == MethodDeflate && size > MaxInflateRatio * packedSize + MaxInflateRatio)
      reject(name, "the header claims more than its data can inflate to");
    const std::uint32_t localAt = le32(h + 42);
    if (localAt == 0xFFFFFFFF) reject(name, "ZIP64 entries are not supported");
    if (!mListed.emplace(localAt, Listed{name, size, false}).second)
      reject(name, "listed twice in the central directory");
    mTotalListed += size;
    at += recordSize;
  }
  checkPaths();
}

// Entries that name one path: a file and a folder of that name cannot both be unpacked, and of
// several files only the last is kept, as writing them in turn would leave it.
void ZipReader::checkPaths() {
  std::set<std::string> folders;
  std::map<std::string, Listed*> files;
  for (auto& [at, listed] : mListed) {
    const std::string path = normalPath(listed.name);
    for (std::size_t slash = path.find('/'); slash != std::string::npos;
         slash = path.find('/', slash + 1))
      folders.insert(path.substr(0, slash));
    if (listed.name.back() == '/') {
      folders.insert(path);
      continue;
    }
    if (path.empty()) reject(listed.name, "not a file name");
    auto [file, fresh] = files.emplace(path, &listed);
    if (!fresh) {
      file->second->last = false;
      file->second = &listed;
    }
  }
  for (const auto& [path, listed] : files)
    if (folders.count(path)) reject(listed->name, "both a file and a folder");
}

// The walk stops where the local headers stop; every listed entry must have been reached, or a
// course would be installed with files missing.
bool ZipReader::finish() const {
  for (const auto& [at, listed] : mListed)
    if (!listed.seen) reject(listed.name, "not reached by the local headers");
  return false;
}

bool ZipReader::next(Entry& vEntry) {
  if (mAt + 4 > mDirectoryAt) return finish();
  // One read takes the fixed header with the name as a rule; a longer name is read on its own.
  mHead.resize(static_cast<std::size_t>(
      std::min<std::uint64_t>(LocalHeaderSize + HeadSlack, mDirectoryAt - mAt)));
  mSource.read(mAt, mHead.data(), mHead.size());
  const std::uint8_t* h = mHead.data();
  if (le32(h) != LocalSignature) return finish();
  if (mHead.size() < LocalHeaderSize) reject("archive", "a local header is cut");
  const std::uint16_t flags = le16(h + 6);
  const std::uint16_t method = le16(h + 8);
  const std::uint32_t crc = le32(h + 14);
  const std::uint32_t packedSize = le32(h + 18);
  const std::uint32_t size = le32(h + 22);
  const std::size_t nameSize = le16(h + 26);
  const std::size_t extraSize = le16(h + 28);
  const std::uint64_t dataAt = mAt + LocalHeaderSize + nameSize + extraSize;
  if (dataAt > mDirectoryAt) reject("archive", "a local header is cut");

  std::string name;
  if (LocalHeaderSize + nameSize <= mHead.size()) {
    name.assign(reinterpret_cast<const char*>(h + LocalHeaderSize), nameSize);
  } else {
    name.resize(nameSize);
    mSource.read(mAt + LocalHeaderSize, reinterpret_cast<std::uint8_t*>(name.data()), nameSize);
  }
  auto listed = mListed.find(mAt);
  if (listed == mListed.end()) reject(name, "not listed in the central directory");
  if (listed->second.name != name) reject(name, "named otherwise in the central directory");
  // The free-disk check trusts the directory's sizes, so the local header must agree.
  if (listed->second.size != size) reject(name, "sized otherwise in the central directory");
  if (flags & FlagEncrypted) reject(name, "encrypted entries are not supported");
  if (flags & FlagDataDescriptor)
    reject(name, "sizes kept after the data (a data descriptor) are not supported");
  if (packedSize == 0xFFFFFFFF || size == 0xFFFFFFFF)
    reject(name, "ZIP64 entries are not supported");
  if (method != MethodStored && method != MethodDeflate)
    reject(name, "compression method " + std::to_string(method) + " is not supported");
  if (dataAt + packedSize > mDirectoryAt) reject(name, "the data runs past the archive's end");
  if (size > mLimits.maxEntry)
    reject(name, std::to_string(size) + " bytes is more than an entry may hold");
  if (mTotal + size > mLimits.maxTotal)
    reject(name, "the archive unpacks to more than " + std::to_string(mLimits.maxTotal) + " bytes");

  if (method == MethodStored && packedSize != size)
    reject(name, "a stored entry whose two sizes differ");
  if (method == MethodDeflate && size > MaxInflateRatio * packedSize + MaxInflateRatio)
    reject(name, "the header claims more than its data can inflate to");

  vEntry.name = name;
  vEntry.path = normalPath(name);
  vEntry.folder = name.back() == '/';
  vEntry.deflated = method == MethodDeflate;
  vEntry.last = listed->second.last;
  vEntry.crc = crc;
  vEntry.size = size;
  vEntry.packedSize = packedSize;
  vEntry.dataAt = dataAt;
  listed->second.seen = true;
  mTotal += size;
  mAt = dataAt + packedSize;
  return true;
}

void ZipReader::unpack(const Entry& vEntry, StreamInflater& vInflater, StreamInflater::Output& vOut,
                       std::span<std::uint8_t> vBuffer) const {
  if (vEntry.folder) return;
  SummedOutput out(vOut);
  if (!vEntry.deflated) {
    std::uint64_t at = vEntry.dataAt;
    for (std::uint32_t left = vEntry.size; left > 0;) {
      const auto n = static_cast<std::uint32_t>(std::min<std::size_t>(left, vBuffer.size()));
      mSource.read(at, vBuffer.data(), n);
      out.write(vBuffer.data(), n);
      at += n;
      left -= n;
    }
  } else {
    EntryInput in(mSource, vEntry.dataAt, vEntry.packedSize);
    switch (vInflater.run(in, out, vEntry.size)) {
      case StreamInflater::Result::Ok:
        break;
      case StreamInflater::Result::TooLarge:
        reject(vEntry.name, "inflates to more than the " + std::to_string(vEntry.size) +
                                " bytes its header gives");
      case StreamInflater::Result::Damaged:
        reject(vEntry.name, "the compressed data is damaged");
    }
    if (vInflater.written() != vEntry.size)
      reject(vEntry.name, "inflates to " + std::to_string(vInflater.written()) +
                              " bytes, not the " + std::to_string(vEntry.size) +
                              " its header gives");
  }
  if (out.crc() != vEntry.crc)
    reject(vEntry.name, "the CRC-32 does not match (the archive is damaged)");
}
