// The streaming inflater against libdeflate's whole-buffer one, on streams that zlib wrote, fed a
// byte at a time and in large pieces, with the output limit at and below the stream's size.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "Error.h"
#include "Inflate.h"
#include "StreamInflater.h"
#include "ZipReader.h"

namespace {

class MemorySource : public ZipReader::Source {
 public:
  explicit MemorySource(std::vector<std::uint8_t> vData) : mData(std::move(vData)) {}
  std::uint64_t size() const override { return mData.size(); }
  void read(std::uint64_t vAt, std::uint8_t* vOut, std::size_t vCount) override {
    if (vAt + vCount > mData.size()) throw Error("read past the end");
    std::memcpy(vOut, mData.data() + vAt, vCount);
  }
  const std::vector<std::uint8_t>& data() const { return mData; }

 private:
  std::vector<std::uint8_t> mData;
};

class PieceInput : public StreamInflater::Input {
 public:
  PieceInput(const std::uint8_t* vData, std::size_t vSize, std::size_t vPiece)
      : mData(vData), mSize(vSize), mPiece(vPiece) {}
  std::size_t read(std::uint8_t* vOut, std::size_t vMax) override {
    const std::size_t n = std::min({vMax, mSize - mAt, mPiece});
    if (n > 0) std::memcpy(vOut, mData + mAt, n);
    mAt += n;
    return n;
  }

 private:
  const std::uint8_t* mData;
  std::size_t mSize, mPiece, mAt = 0;
};

class Collect : public StreamInflater::Output {
 public:
  void write(const std::uint8_t* vData, std::size_t vSize) override {
    bytes.insert(bytes.end(), vData, vData + vSize);
  }
  std::vector<std::uint8_t> bytes;
};

std::vector<std::uint8_t> readFixture(const char* vName) {
  std::ifstream in(std::filesystem::path(OVAN_TEST_DATA) / "fixtures" / vName, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

TEST(StreamInflaterTest, AgreesWithTheWholeBufferInflaterInAnyPieces) {
  MemorySource source(readFixture("deflated.zip"));
  ZipReader reader(source);
  StreamInflater inflater;
  Inflate whole;
  ZipReader::Entry entry;
  int entries = 0;
  while (reader.next(entry)) {
    SCOPED_TRACE(entry.name);
    ++entries;
    const std::uint8_t* packed = source.data().data() + entry.dataAt;
    std::vector<std::uint8_t> expected(entry.size);
    std::size_t written = 0;
    ASSERT_EQ(whole.raw(packed, entry.packedSize, expected.data(), expected.size(), written),
              Inflate::Result::Ok);
    // A byte at a time takes every path of the bit buffer's refill; large pieces the fast one.
    for (std::size_t piece : {std::size_t{1}, std::size_t{7}, std::size_t{1} << 20}) {
      PieceInput in(packed, entry.packedSize, piece);
      Collect out;
      ASSERT_EQ(inflater.run(in, out, entry.size), StreamInflater::Result::Ok) << piece;
      EXPECT_TRUE(out.bytes == expected) << piece;
      EXPECT_EQ(inflater.written(), entry.size);
    }
    if (entry.size > 0) {
      PieceInput in(packed, entry.packedSize, 4096);
      Collect out;
      EXPECT_EQ(inflater.run(in, out, entry.size - 1), StreamInflater::Result::TooLarge);
      EXPECT_LE(out.bytes.size(), entry.size - 1);
    }
    // Cut short, a stream is refused: as damaged, or as too large where the missing bits,
    // read as zeros, go on inflating.
    PieceInput cut(packed, entry.packedSize - 1, 4096);
    Collect out;
    EXPECT_NE(inflater.run(cut, out, entry.size), StreamInflater::Result::Ok);
  }
  EXPECT_EQ(entries, 6);
}

TEST(StreamInflaterTest, RefusesStreamsThatBreakTheFormat) {
  const struct {
    const char* what;
    std::vector<std::uint8_t> stream;
  } cases[] = {
      {"block type 3", {0x07}},
      {"stored length without its complement", {0x01, 0x05, 0x00, 0x00, 0x00}},
      {"stored data cut", {0x01, 0x05, 0x00, 0xFA, 0xFF, 'a', 'b'}},
      {"empty input", {}},
      // A fixed block whose first code is a match, with nothing before it to copy.
      {"match before any output", {0x03, 0x02}},
  };
  StreamInflater inflater;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    PieceInput in(c.stream.data(), c.stream.size(), 1);
    Collect out;
    EXPECT_EQ(inflater.run(in, out, 1000), StreamInflater::Result::Damaged);
  }
}

}  // namespace
