// The stand-in microphone: a 440 Hz tone of 600 ms as 16-bit mono WAV for every take.
#include "ToneMicrophone.h"

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <numbers>

#include "cBase.h"

namespace fs = std::filesystem;

namespace {

// Written byte by byte from the lowest, so the file is little-endian on any host: 0x12345678 goes
// out as 78 56 34 12.
void put32(std::ofstream& o, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) o.put(static_cast<char>((v >> (8 * i)) & 255));
}
void put16(std::ofstream& o, std::uint16_t v) {
  o.put(static_cast<char>(v & 255));
  o.put(static_cast<char>(v >> 8));
}

}  // namespace

int ToneMicrophone::check(const std::string& vFolder) {
  std::error_code ec;
  // The error is ignored on purpose of the probe below: if the folder could not be made, the file
  // does not open and that decides the result.
  fs::create_directories(vFolder, ec);
  const fs::path probe = fs::path(vFolder) / ".mic-check";
  {
    std::ofstream out(probe);
    if (!out) return cBase::SetupMic_ErrorLocalStorage;
  }
  fs::remove(probe, ec);
  return cBase::SetupMic_Success;
}

bool ToneMicrophone::start(const std::string& vPath) {
  // Ends a take still running, so that it is written under its own path before mPath changes.
  stop();
  mPath = vPath;
  ++mTakes;
  return true;
}

void ToneMicrophone::stop() {
  if (mPath.empty()) return;
  const std::string path = mPath, part = mPath + ".part";
  // Cleared before the writing, so a take that fails is not tried again and a second stop() does
  // nothing.
  mPath.clear();
  // 22050 * 600 / 1000 = 13230 samples, two bytes each, so 26460 bytes of sound.
  const auto samples = static_cast<std::uint32_t>(Rate * ToneMs / 1000);
  {
    std::ofstream o(part, std::ios::binary | std::ios::trunc);
    if (!o) return;
    o.write("RIFF", 4);
    put32(o, 36 + samples * 2);
    o.write("WAVEfmt ", 8);
    put32(o, 16);
    put16(o, 1);  // PCM
    put16(o, 1);  // mono
    put32(o, Rate);
    put32(o, Rate * 2);
    put16(o, 2);
    put16(o, 16);
    o.write("data", 4);
    put32(o, samples * 2);
    for (std::uint32_t i = 0; i < samples; ++i)
      put16(o, static_cast<std::uint16_t>(static_cast<std::int16_t>(
                   6000 * std::sin(2 * std::numbers::pi * 440 * i / Rate))));
    if (!o.flush()) return;
  }
  std::error_code ec;
  // The inner block has closed the file by now, so vPath's name only ever gets a finished take;
  // one that fails to rename is not counted.
  fs::rename(part, path, ec);
  if (!ec) ++mWritten;
}
