// libFuzzer target: the archive reader over bytes in memory, with small limits so that a claimed
// size cannot make the run itself run out of memory. Each deflated entry is also inflated whole
// by libdeflate: the streaming inflater must never accept what it refuses, and must agree with
// it on every byte of what both accept.
#include <algorithm>
#include <cstring>
#include <vector>

#include "Error.h"
#include "Inflate.h"
#include "StreamInflater.h"
#include "ZipReader.h"

namespace {

class MemorySource : public ZipReader::Source {
 public:
  MemorySource(const std::uint8_t* vData, std::size_t vSize) : mData(vData), mSize(vSize) {}
  std::uint64_t size() const override { return mSize; }
  void read(std::uint64_t vAt, std::uint8_t* vOut, std::size_t vCount) override {
    if (vAt > mSize || vCount > mSize - vAt) throw Error("read past the end");
    if (vCount) std::memcpy(vOut, mData + vAt, vCount);
  }

 private:
  const std::uint8_t* mData;
  std::size_t mSize;
};

// Gives the stream in small pieces, so that every refill path is taken.
class PieceInput : public StreamInflater::Input {
 public:
  explicit PieceInput(const std::vector<std::uint8_t>& vData) : mData(vData) {}
  std::size_t read(std::uint8_t* vOut, std::size_t vMax) override {
    const std::size_t n = std::min({vMax, mData.size() - mAt, std::size_t{1} + mAt % 13});
    if (n) std::memcpy(vOut, mData.data() + mAt, n);
    mAt += n;
    return n;
  }

 private:
  const std::vector<std::uint8_t>& mData;
  std::size_t mAt = 0;
};

class Collect : public StreamInflater::Output {
 public:
  void write(const std::uint8_t* vData, std::size_t vSize) override {
    bytes.insert(bytes.end(), vData, vData + vSize);
  }
  std::vector<std::uint8_t> bytes;
};

void compareWithWhole(const std::uint8_t* vPacked, std::size_t vSize, std::size_t vLimit) {
  static StreamInflater stream;
  static Inflate whole;
  std::vector<std::uint8_t> packed(vPacked, vPacked + vSize);
  PieceInput in(packed);
  Collect ours;
  const StreamInflater::Result result = stream.run(in, ours, vLimit);
  if (ours.bytes.size() > vLimit) __builtin_trap();
  std::vector<std::uint8_t> theirs(vLimit);
  std::size_t written = 0;
  const Inflate::Result wholeResult =
      whole.raw(packed.data(), packed.size(), theirs.data(), theirs.size(), written);
  if (result == StreamInflater::Result::Ok) {
    if (wholeResult != Inflate::Result::Ok || written != ours.bytes.size() ||
        (written > 0 && std::memcmp(theirs.data(), ours.bytes.data(), written) != 0))
      __builtin_trap();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* vData, std::size_t vSize) {
  MemorySource source(vData, vSize);
  try {
    ZipReader reader(source, ZipReader::Limits{.maxEntry = 16 << 20, .maxTotal = 64 << 20});
    ZipReader::Entry entry;
    static StreamInflater inflater;
    std::vector<std::uint8_t> buffer(4096);
    while (reader.next(entry)) {
      if (entry.name.empty() || entry.path.find("..") != std::string::npos) __builtin_trap();
      Collect out;
      try {
        reader.unpack(entry, inflater, out, buffer);
        if (!entry.folder && out.bytes.size() != entry.size) __builtin_trap();
      } catch (const Error&) {
        // A damaged entry; the walk goes on to the next.
      }
      if (entry.deflated && !entry.folder)
        compareWithWhole(vData + entry.dataAt, entry.packedSize, entry.size);
    }
  } catch (const Error&) {
    // A rejection is the expected answer to most inputs.
  }
  return 0;
}
