// Raw DEFLATE and CRC-32 on libdeflate, which inflates a whole stream in one call.
#include "Inflate.h"

#include <libdeflate.h>

#include <new>

// Holds one libdeflate decompressor for the object's life and reuses it for each stream, so one
// Inflate must not serve two threads at once.
struct Inflate::Decompressor {
  libdeflate_decompressor* handle;
};

Inflate::Inflate() {
  libdeflate_decompressor* handle = libdeflate_alloc_decompressor();
  // Throwing here means that raw() and the destructor always have a handle.
  if (!handle) throw std::bad_alloc();
  mDecompressor = new Decompressor{handle};
}

Inflate::~Inflate() {
  libdeflate_free_decompressor(mDecompressor->handle);
  delete mDecompressor;
}

Inflate::Result Inflate::raw(const std::uint8_t* vIn, std::size_t vInSize, std::uint8_t* vOut,
                             std::size_t vOutSize, std::size_t& vWritten) {
  vWritten = 0;
  // With &vWritten passed, a stream shorter than the buffer succeeds and vWritten gives its size.
  switch (libdeflate_deflate_decompress(mDecompressor->handle, vIn, vInSize, vOut, vOutSize,
                                        &vWritten)) {
    case LIBDEFLATE_SUCCESS:
      return Result::Ok;
    case LIBDEFLATE_INSUFFICIENT_SPACE:
      return Result::TooLarge;
    default:
      return Result::Damaged;
  }
}

std::uint32_t Inflate::crc32(const std::uint8_t* vData, std::size_t vSize) {
  return libdeflate_crc32(0, vData, vSize);
}
