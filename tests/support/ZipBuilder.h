// Builds ZIP archives in memory for the tests, also broken ones: any header field can be set
// to a lie. Deflated entries are written as DEFLATE stored blocks, which every inflater reads.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Inflate.h"

// Entries are queued by add and laid out only by build, which walks them once and grows two
// strings side by side: the local headers with their data, and the central directory, which goes
// behind the last entry, followed by the end record. The optional fields replace what build would
// derive from data, and both headers of an entry get the same value.
struct ZipEntry {
  std::string name;
  std::string data;
  bool deflate = false;
  // Replaces the bytes alone: size and CRC still come from data, and the method from deflate,
  // unless they are set too.
  std::optional<std::string> stream =
      std::nullopt;  // the entry's data bytes as written, instead of data's
  std::optional<std::uint32_t> size = std::nullopt;  // the uncompressed size the headers give
  std::optional<std::uint32_t> crc = std::nullopt;
  std::uint32_t mode = 0100644;  // Unix mode in the central directory
  std::uint16_t flags = 0;
  std::optional<std::uint16_t> method = std::nullopt;
};

class ZipBuilder {
 public:
  ZipBuilder& add(ZipEntry vEntry) {
    mEntries.push_back(std::move(vEntry));
    return *this;
  }
  ZipBuilder& add(const std::string& vName, const std::string& vData, bool vDeflate = false) {
    return add(ZipEntry{.name = vName, .data = vData, .deflate = vDeflate});
  }

  static std::string storedBlocks(const std::string& vData) {
    std::string out;
    std::size_t at = 0;
    // The body runs once even for empty data, as a DEFLATE stream needs a final block: 01 00 00 FF
    // FF. The length has 16 bits, so 65536 bytes make two blocks, of 65535 and 1.
    do {
      const std::size_t n = std::min<std::size_t>(65535, vData.size() - at);
      const bool last = at + n == vData.size();
      out += static_cast<char>(last ? 1 : 0);
      put16(out, static_cast<std::uint16_t>(n));
      put16(out, static_cast<std::uint16_t>(~n));
      out.append(vData, at, n);
      at += n;
    } while (at < vData.size());
    return out;
  }

  std::string build() const {
    std::string out, directory;
    for (const ZipEntry& s : mEntries) {
      const std::string stream = s.stream ? *s.stream : s.deflate ? storedBlocks(s.data) : s.data;
      const auto* bytes = reinterpret_cast<const std::uint8_t*>(s.data.data());
      const std::uint32_t crc = s.crc ? *s.crc : Inflate::crc32(bytes, s.data.size());
      const std::uint32_t size = s.size ? *s.size : static_cast<std::uint32_t>(s.data.size());
      const std::uint16_t method = s.method ? *s.method : s.deflate ? 8 : 0;
      // Taken before this entry's header is appended, since the directory must point at its
      // signature.
      const auto offset = static_cast<std::uint32_t>(out.size());
      // The 26 bytes that the local and the central header share, from the version needed to the
      // extra field's length.
      std::string common;
      put16(common, 20);
      put16(common, s.flags);
      put16(common, method);
      put32(common, 0);
      put32(common, crc);
      put32(common, static_cast<std::uint32_t>(stream.size()));
      put32(common, size);
      put16(common, static_cast<std::uint16_t>(s.name.size()));
      put16(common, 0);

      put32(out, 0x04034B50);
      out += common + s.name + stream;

      put32(directory, 0x02014B50);
      put16(directory, 3 << 8 | 20);  // made on Unix
      directory += common;
      put16(directory, 0);  // comment length
      put16(directory, 0);  // disk
      put16(directory, 0);  // internal attributes
      // The mode fills the upper half of the external attributes: 0100644 is 0x81A4 and gives
      // 0x81A40000.
      put32(directory, s.mode << 16);
      put32(directory, offset);
      directory += s.name;
    }
    const auto directoryAt = static_cast<std::uint32_t>(out.size());
    out += directory;
    put32(out, 0x06054B50);
    put16(out, 0);
    put16(out, 0);
    put16(out, static_cast<std::uint16_t>(mEntries.size()));
    put16(out, static_cast<std::uint16_t>(mEntries.size()));
    put32(out, static_cast<std::uint32_t>(directory.size()));
    put32(out, directoryAt);
    put16(out, 0);
    return out;
  }

 private:
  static void put16(std::string& vOut, std::uint16_t v) {
    vOut += static_cast<char>(v & 0xFF);
    vOut += static_cast<char>(v >> 8);
  }
  // Low half first, so the signature 0x04034B50 comes out as 50 4B 03 04.
  static void put32(std::string& vOut, std::uint32_t v) {
    put16(vOut, static_cast<std::uint16_t>(v & 0xFFFF));
    put16(vOut, static_cast<std::uint16_t>(v >> 16));
  }

  std::vector<ZipEntry> mEntries;
};
