// libFuzzer target: the archive reader over bytes in memory, with small limits so that a claimed
// size cannot make the run itself run out of memory.
#include <cstring>

#include "Error.h"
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* vData, std::size_t vSize) {
  MemorySource source(vData, vSize);
  try {
    ZipReader reader(source, ZipReader::Limits{.maxEntry = 16 << 20, .maxTotal = 64 << 20});
    ZipReader::Entry entry;
    static Inflate inflate;
    while (reader.next(entry)) {
      ZipReader::unpack(entry, inflate);
      if (entry.name.empty() || entry.name.find("..") != std::string::npos) __builtin_trap();
    }
  } catch (const Error&) {
    // A rejection is the expected answer to most inputs.
  }
  return 0;
}
