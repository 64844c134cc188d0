// Raw DEFLATE (RFC 1951) inflating of a whole stream into a buffer of known size, and the CRC-32
// that ZIP archives check their entries with. The platform layer provides both.
#pragma once

#include <cstddef>
#include <cstdint>

class Inflate {
 public:
  enum class Result {
    Ok,
    Damaged,   // not a valid DEFLATE stream
    TooLarge,  // the stream inflates to more than the buffer holds
  };

  Inflate();
  ~Inflate();
  Inflate(const Inflate&) = delete;
  Inflate& operator=(const Inflate&) = delete;

  // Inflates vIn into vOut, which holds at most vOutSize bytes; vWritten gets the inflated
  // length. The output never runs past vOutSize, so a stream that claims a small size and
  // inflates to a huge one is stopped at the buffer's end.
  Result raw(const std::uint8_t* vIn, std::size_t vInSize, std::uint8_t* vOut, std::size_t vOutSize,
             std::size_t& vWritten);

  static std::uint32_t crc32(const std::uint8_t* vData, std::size_t vSize);

 private:
  struct Decompressor;
  Decompressor* mDecompressor = nullptr;
};
