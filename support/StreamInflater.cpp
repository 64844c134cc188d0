// The inflater keeps the last 32 KiB of output (the farthest a match reaches back) in front of a
// larger window that is handed on whenever it fills. Bits come through a 64-bit buffer refilled
// eight bytes at a time; a code is looked up by its first bits, the rare longer ones are walked.
#include "StreamInflater.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace {

constexpr std::size_t History = 32768;
constexpr std::size_t WindowSize = History + (256 << 10);
// Matches are copied eight bytes at a time and may write up to seven bytes past their end.
constexpr std::size_t CopySlack = 8;
constexpr std::size_t InputSize = 64 << 10;
constexpr unsigned MaxCodeLength = 15;
constexpr unsigned MaxLengthCodes = 286;
constexpr unsigned MaxDistanceCodes = 30;
constexpr unsigned EndOfBlock = 256;

constexpr std::uint16_t LengthBase[29] = {3,  4,  5,  6,   7,   8,   9,   10,  11, 13,
                                          15, 17, 19, 23,  27,  31,  35,  43,  51, 59,
                                          67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr std::uint8_t LengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                          2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr std::uint16_t DistanceBase[30] = {
    1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
    193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr std::uint8_t DistanceExtra[30] = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                            6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
// The order in which a dynamic block gives the lengths of the code-length code.
constexpr std::uint8_t CodeLengthOrder[19] = {16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                              11, 4,  12, 3, 13, 2, 14, 1, 15};

unsigned reverse(unsigned vCode, unsigned vLength) {
  unsigned out = 0;
  for (unsigned i = 0; i < vLength; ++i, vCode >>= 1) out = out << 1 | (vCode & 1);
  return out;
}

// Builds the code from its lengths. A code with too many short codes is refused; an incomplete
// one only when it is empty (any lookup in it then fails) or a single code of one bit, the two
// cases that encoders are known to write.
bool build(StreamInflater::Code& vCode, const std::uint8_t* vLengths, unsigned vCount) {
  std::fill(std::begin(vCode.count), std::end(vCode.count), 0);
  for (unsigned i = 0; i < vCount; ++i) ++vCode.count[vLengths[i]];
  vCode.count[0] = 0;
  int left = 1;
  unsigned total = 0;
  for (unsigned length = 1; length <= MaxCodeLength; ++length) {
    left = (left << 1) - vCode.count[length];
    if (left < 0) return false;
    total += vCode.count[length];
  }
  std::uint16_t offset[MaxCodeLength + 2] = {};
  for (unsigned length = 1; length <= MaxCodeLength; ++length)
    offset[length + 1] = static_cast<std::uint16_t>(offset[length] + vCode.count[length]);
  for (unsigned symbol = 0; symbol < vCount; ++symbol)
    if (vLengths[symbol] != 0) vCode.symbol[offset[vLengths[symbol]]++] = symbol;

  std::fill(std::begin(vCode.fast), std::end(vCode.fast), 0);
  if (left > 0) {
    if (total == 0) return true;
    if (total != 1 || vCode.count[1] != 1) return false;
    // The one code stands for its symbol whichever bit it is written as.
    std::fill(std::begin(vCode.fast), std::end(vCode.fast),
              static_cast<std::uint16_t>(vCode.symbol[0] << 4 | 1));
    return true;
  }
  unsigned code = 0, index = 0;
  for (unsigned length = 1; length <= StreamInflater::FastBits; ++length, code <<= 1) {
    for (unsigned k = 0; k < vCode.count[length]; ++k, ++code) {
      const auto entry = static_cast<std::uint16_t>(vCode.symbol[index++] << 4 | length);
      for (unsigned at = reverse(code, length); at < (1u << StreamInflater::FastBits);
           at += 1u << length)
        vCode.fast[at] = entry;
    }
  }
  return true;
}

}  // namespace

StreamInflater::StreamInflater() : mInput(InputSize), mWindow(WindowSize + CopySlack) {
  std::uint8_t lengths[288];
  std::fill(lengths, lengths + 144, 8);
  std::fill(lengths + 144, lengths + 256, 9);
  std::fill(lengths + 256, lengths + 280, 7);
  std::fill(lengths + 280, lengths + 288, 8);
  build(mFixedLengths, lengths, 288);
  std::fill(lengths, lengths + 32, 5);
  build(mFixedDistances, lengths, 32);
}

StreamInflater::Result StreamInflater::run(Input& vIn, Output& vOut, std::uint64_t vLimit) {
  mIn = &vIn;
  mOut = &vOut;
  mLimit = vLimit;
  mTotal = 0;
  mNext = mEnd = mInput.data();
  mBits = 0;
  mCount = 0;
  mPad = 0;
  mAt = mFlushed = 0;
  try {
    bool last = false;
    while (!last) {
      refill();
      last = take(1) != 0;
      switch (take(2)) {
        case 0:
          inflateStored();
          break;
        case 1:
          inflateCodes(mFixedLengths, mFixedDistances);
          break;
        case 2:
          readDynamicCodes();
          inflateCodes(mLengths, mDistances);
          break;
        default:
          throw Failure{Result::Damaged};
      }
    }
    // The zero bytes put in after the input's end must not have been read as part of it.
    if (mPad * 8 > mCount) throw Failure{Result::Damaged};
    if (mAt > mFlushed) mOut->write(mWindow.data() + mFlushed, mAt - mFlushed);
    mFlushed = mAt;
    return Result::Ok;
  } catch (const Failure& failure) {
    return failure.result;
  }
}

bool StreamInflater::fillInput() {
  const std::size_t n = mIn->read(mInput.data(), mInput.size());
  mNext = mInput.data();
  mEnd = mNext + n;
  return n > 0;
}

// Tops the bit buffer up to at least 56 bits. Past the input's end it takes zero bytes, which a
// valid stream never reaches; more of them than the buffer holds means the stream is cut.
void StreamInflater::refill() {
  if (mCount >= 56) return;
  if (mEnd - mNext >= 8) {
    std::uint64_t word;
    std::memcpy(&word, mNext, 8);
    if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
    mBits |= word << mCount;
    mNext += (63 - mCount) >> 3;
    mCount |= 56;
    return;
  }
  while (mCount <= 56) {
    if (mNext == mEnd && !fillInput()) {
      if (++mPad > 16) throw Failure{Result::Damaged};
      mCount += 8;
      continue;
    }
    mBits |= static_cast<std::uint64_t>(*mNext++) << mCount;
    mCount += 8;
  }
}

std::uint32_t StreamInflater::take(unsigned vCount) {
  const auto value = static_cast<std::uint32_t>(mBits & ((std::uint64_t{1} << vCount) - 1));
  mBits >>= vCount;
  mCount -= vCount;
  return value;
}

// The caller has made sure of at least 15 bits in the buffer.
unsigned StreamInflater::decode(const Code& vCode) {
  const std::uint16_t entry = vCode.fast[mBits & ((1u << FastBits) - 1)];
  if (entry == 0) return decodeSlow(vCode);
  const unsigned length = entry & 15;
  mBits >>= length;
  mCount -= length;
  return entry >> 4;
}

unsigned StreamInflater::decodeSlow(const Code& vCode) {
  std::uint64_t bits = mBits;
  int code = 0, first = 0, index = 0;
  for (unsigned length = 1; length <= MaxCodeLength; ++length) {
    code |= static_cast<int>(bits & 1);
    bits >>= 1;
    const int count = vCode.count[length];
    if (code - first < count) {
      mBits >>= length;
      mCount -= length;
      return vCode.symbol[index + code - first];
    }
    index += count;
    first = (first + count) << 1;
    code <<= 1;
  }
  throw Failure{Result::Damaged};
}

void StreamInflater::flush() {
  mOut->write(mWindow.data() + mFlushed, mAt - mFlushed);
  if (mAt > History) {
    std::memmove(mWindow.data(), mWindow.data() + mAt - History, History);
    mAt = History;
  }
  mFlushed = mAt;
}

void StreamInflater::room(std::uint64_t vCount) {
  if (vCount > mLimit - mTotal) throw Failure{Result::TooLarge};
  if (mAt + vCount > WindowSize) flush();
}

void StreamInflater::inflateStored() {
  take(mCount & 7);
  refill();
  std::uint32_t length = take(16);
  if (length != (~take(16) & 0xFFFF)) throw Failure{Result::Damaged};
  if (length > mLimit - mTotal) throw Failure{Result::TooLarge};
  // Whole bytes still in the bit buffer come first, then the input itself.
  for (; length > 0 && mCount >= 8; --length) {
    if (mCount <= mPad * 8) throw Failure{Result::Damaged};
    room(1);
    mWindow[mAt++] = static_cast<std::uint8_t>(take(8));
    ++mTotal;
  }
  // The buffer's bits past its count may hold bytes that are copied below; they must not be
  // read again later.
  if (mCount == 0) mBits = 0;
  while (length > 0) {
    if (mNext == mEnd && !fillInput()) throw Failure{Result::Damaged};
    if (mAt == WindowSize) flush();
    const std::size_t n =
        std::min<std::size_t>({length, static_cast<std::size_t>(mEnd - mNext), WindowSize - mAt});
    std::memcpy(mWindow.data() + mAt, mNext, n);
    mNext += n;
    mAt += n;
    mTotal += n;
    length -= static_cast<std::uint32_t>(n);
  }
}

void StreamInflater::readDynamicCodes() {
  refill();
  const unsigned lengthCount = take(5) + 257;
  const unsigned distanceCount = take(5) + 1;
  const unsigned codeLengthCount = take(4) + 4;
  if (lengthCount > MaxLengthCodes || distanceCount > MaxDistanceCodes)
    throw Failure{Result::Damaged};

  std::uint8_t lengths[MaxLengthCodes + MaxDistanceCodes] = {};
  for (unsigned i = 0; i < codeLengthCount; ++i) {
    refill();
    lengths[CodeLengthOrder[i]] = static_cast<std::uint8_t>(take(3));
  }
  Code codeLengths;
  if (!build(codeLengths, lengths, 19)) throw Failure{Result::Damaged};

  const unsigned total = lengthCount + distanceCount;
  std::fill(lengths, lengths + 19, 0);
  for (unsigned i = 0; i < total;) {
    refill();
    const unsigned symbol = decode(codeLengths);
    if (symbol < 16) {
      lengths[i++] = static_cast<std::uint8_t>(symbol);
      continue;
    }
    std::uint8_t value = 0;
    unsigned repeat = 0;
    if (symbol == 16) {
      if (i == 0) throw Failure{Result::Damaged};
      value = lengths[i - 1];
      repeat = 3 + take(2);
    } else if (symbol == 17) {
      repeat = 3 + take(3);
    } else {
      repeat = 11 + take(7);
    }
    if (repeat > total - i) throw Failure{Result::Damaged};
    std::fill(lengths + i, lengths + i + repeat, value);
    i += repeat;
  }
  if (lengths[EndOfBlock] == 0) throw Failure{Result::Damaged};
  if (!build(mLengths, lengths, lengthCount) ||
      !build(mDistances, lengths + lengthCount, distanceCount))
    throw Failure{Result::Damaged};
}

void StreamInflater::inflateCodes(const Code& vLengths, const Code& vDistances) {
  while (true) {
    // One refill covers a whole match: 15 + 5 bits of length, 15 + 13 of distance.
    refill();
    unsigned symbol = decode(vLengths);
    if (symbol < EndOfBlock) {
      if (mTotal == mLimit) throw Failure{Result::TooLarge};
      if (mAt == WindowSize) flush();
      mWindow[mAt++] = static_cast<std::uint8_t>(symbol);
      ++mTotal;
      continue;
    }
    if (symbol == EndOfBlock) return;
    symbol -= EndOfBlock + 1;
    if (symbol >= 29) throw Failure{Result::Damaged};
    const unsigned length = LengthBase[symbol] + take(LengthExtra[symbol]);
    const unsigned code = decode(vDistances);
    if (code >= MaxDistanceCodes) throw Failure{Result::Damaged};
    const unsigned distance = DistanceBase[code] + take(DistanceExtra[code]);
    if (distance > mTotal) throw Failure{Result::Damaged};
    room(length);

    std::uint8_t* to = mWindow.data() + mAt;
    const std::uint8_t* from = to - distance;
    if (distance >= 8) {
      std::uint8_t* const end = to + length;
      do {
        std::memcpy(to, from, 8);
        to += 8;
        from += 8;
      } while (to < end);
    } else if (distance == 1) {
      std::memset(to, *from, length);
    } else {
      for (unsigned i = 0; i < length; ++i) to[i] = from[i];
    }
    mAt += length;
    mTotal += length;
  }
}
