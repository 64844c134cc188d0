// Raw DEFLATE (RFC 1951) inflating as a stream: the input is pulled in pieces and the output
// handed on in pieces, so an entry of any size passes through a few hundred kilobytes of memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class StreamInflater {
 public:
  class Input {
   public:
    virtual ~Input() = default;
    // Fills up to vMax bytes and returns how many; 0 once the stream's bytes are used up.
    virtual std::size_t read(std::uint8_t* vOut, std::size_t vMax) = 0;
  };
  class Output {
   public:
    virtual ~Output() = default;
    virtual void write(const std::uint8_t* vData, std::size_t vSize) = 0;
  };

  enum class Result {
    Ok,
    Damaged,   // not a valid DEFLATE stream, or one that ends before its last block
    TooLarge,  // the stream inflates to more than the limit
  };

  StreamInflater();

  // Inflates one stream from vIn into vOut. No more than vLimit bytes are ever handed on, so a
  // stream that inflates past what its header claims is stopped there. Errors of vOut (a full
  // disk) pass through as they are thrown.
  Result run(Input& vIn, Output& vOut, std::uint64_t vLimit);
  // What the last run handed on.
  std::uint64_t written() const { return mTotal; }

  // Canonical Huffman code: lookups of the first FastBits bits, and the counts and sorted
  // symbols for the rare longer codes.
  static constexpr unsigned FastBits = 10;
  struct Code {
    std::uint16_t fast[1 << FastBits];  // symbol << 4 | length, or 0 for a longer code
    std::uint16_t count[16];
    std::uint16_t symbol[288];
  };

 private:
  struct Failure {
    Result result;
  };

  void inflateStored();
  void inflateCodes(const Code& vLengths, const Code& vDistances);
  void readDynamicCodes();

  void refill();
  bool fillInput();
  std::uint32_t take(unsigned vCount);
  unsigned decode(const Code& vCode);
  unsigned decodeSlow(const Code& vCode);

  void flush();
  void room(std::uint64_t vCount);

  Input* mIn = nullptr;
  Output* mOut = nullptr;
  std::uint64_t mLimit = 0;
  std::uint64_t mTotal = 0;  // bytes inflated, handed on or still in the window

  std::vector<std::uint8_t> mInput;
  const std::uint8_t* mNext = nullptr;
  const std::uint8_t* mEnd = nullptr;
  std::uint64_t mBits = 0;
  unsigned mCount = 0;
  unsigned mPad = 0;  // zero bytes put in the bit buffer after the input ended

  std::vector<std::uint8_t> mWindow;
  std::size_t mAt = 0;       // where the next byte goes
  std::size_t mFlushed = 0;  // the bytes before this have been handed on

  Code mFixedLengths{}, mFixedDistances{}, mLengths{}, mDistances{};
};
