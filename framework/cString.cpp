// Name and location readers: plain text work on UTF-8 strings.
#include "cString.h"

#include <cstdint>

namespace {
// Gives -1 for anything but a hexadecimal digit, so that hexRun can tell a bad character from the
// digit 0.
int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The value of vCount hexadecimal digits at s[vAt], or -1 when they are not all there.
long hexRun(const std::string& s, std::size_t vAt, std::size_t vCount) {
  // Tested before any character is read, so an escape cut off by the end of the text, such as
  // "%4", gives -1 and unescape leaves it as it stands.
  if (vAt + vCount > s.size()) return -1;
  long v = 0;
  for (std::size_t i = 0; i < vCount; ++i) {
    int d = hexValue(s[vAt + i]);
    if (d < 0) return -1;
    v = v * 16 + d;
  }
  return v;
}

// The lead byte tells the length and every further byte carries six bits: 0x20AC becomes E2 82 AC.
void appendUtf8(std::string& vOut, std::uint32_t c) {
  if (c < 0x80) {
    vOut += static_cast<char>(c);
  } else if (c < 0x800) {
    vOut += static_cast<char>(0xC0 | (c >> 6));
    vOut += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    vOut += static_cast<char>(0xE0 | (c >> 12));
    vOut += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    vOut += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    vOut += static_cast<char>(0xF0 | (c >> 18));
    vOut += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    vOut += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    vOut += static_cast<char>(0x80 | (c & 0x3F));
  }
}

bool isContinuation(char c) {
  return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}
}  // namespace

std::string cString::fPrefix(const std::string& s) {
  return s.substr(0, s.find('_'));
}

std::string cString::fSuffix(const std::string& s) {
  auto at = s.find('_');
  // The missing underscore needs its own case: npos + 1 wraps to 0, and substr would give the
  // whole text.
  return at == std::string::npos ? std::string() : s.substr(at + 1);
}

bool cString::fIsPrefix(const std::string& s, const std::string& vPrefix) {
  return s.size() >= vPrefix.size() && s.compare(0, vPrefix.size(), vPrefix) == 0;
}

bool cString::fIsSuffix(const std::string& s, const std::string& vSuffix) {
  // The length test comes first because the subtraction below would wrap for a suffix longer than
  // s.
  return s.size() >= vSuffix.size() &&
         s.compare(s.size() - vSuffix.size(), vSuffix.size(), vSuffix) == 0;
}

std::string cString::fTruncate(const std::string& s, int vMaxLength) {
  // Byte offset at which each code point starts: continuation bytes never start one.
  std::vector<std::size_t> starts;
  for (std::size_t i = 0; i < s.size(); ++i)
    if (!isContinuation(s[i])) starts.push_back(i);
  // A negative limit would turn into a huge unsigned one and nothing would be cut.
  if (vMaxLength < 0) vMaxLength = 0;
  auto max = static_cast<std::size_t>(vMaxLength);
  if (starts.size() <= max) return s;
  // Below three characters even the dots are cut, so the result never exceeds the limit.
  if (max < 3) return std::string(max, '.');
  // The cut falls where the first dropped character starts, so no UTF-8 sequence is split:
  // "abcdef" with limit 5 cuts at starts[2] and gives "ab...".
  return s.substr(0, starts[max - 3]) + "...";
}

std::vector<std::string> cString::splitPath(const std::string& s) {
  // Starting with one empty piece means the result is never empty, which fFolder and fFileName
  // need for back().
  std::vector<std::string> pieces(1);
  for (char c : s) {
    if (c == '/' || c == '\\')
      pieces.emplace_back();
    else
      pieces.back() += c;
  }
  return pieces;
}

std::string cString::joinPath(const std::vector<std::string>& vPieces) {
  std::string out;
  for (std::size_t i = 0; i + 1 < vPieces.size(); ++i) {
    // Tests the index, not whether out is empty, so a leading slash survives: "/a/b" gives "/a".
    if (i > 0) out += '/';
    out += vPieces[i];
  }
  return out;
}

std::string cString::unescape(const std::string& s) {
  std::string out;
  // No step here: each branch moves i past what it consumed.
  for (std::size_t i = 0; i < s.size();) {
    if (s[i] == '%') {
      if (s.compare(i + 1, 1, "u") == 0) {
        long unit = hexRun(s, i + 2, 4);
        if (unit >= 0) {
          std::size_t used = 6;
          auto code = static_cast<std::uint32_t>(unit);
          if (code >= 0xD800 && code < 0xDC00) {
            long low = s.compare(i + 6, 2, "%u") == 0 ? hexRun(s, i + 8, 4) : -1;
            if (low >= 0xDC00 && low < 0xE000) {
              // Each half carries ten bits: D83D and DE00 give 0x10000 + 0xF400 + 0x200 = 0x1F600.
              code = 0x10000 + ((code - 0xD800) << 10) + (static_cast<std::uint32_t>(low) - 0xDC00);
              used = 12;
            }
          }
          // A lone surrogate half is no character; it shows as the replacement character.
          if (code >= 0xD800 && code < 0xE000) code = 0xFFFD;
          appendUtf8(out, code);
          i += used;
          continue;
        }
      }
      long byte = hexRun(s, i + 1, 2);
      if (byte >= 0) {
        // The value is taken as a code point, so "%E9" adds the two bytes C3 A9.
        appendUtf8(out, static_cast<std::uint32_t>(byte));
        i += 3;
        continue;
      }
    }
    out += s[i++];
  }
  return out;
}

std::string cString::fPath(const std::string& s) {
  // Splitting comes before unescaping, so an escaped slash separates nothing: "a%2Fb/c" gives
  // "a/b".
  return unescape(joinPath(splitPath(s)));
}

std::string cString::fFolder(const std::string& s) {
  auto pieces = splitPath(s);
  return unescape(pieces.size() >= 2 ? pieces[pieces.size() - 2] : pieces.back());
}

std::string cString::fFileName(const std::string& s) {
  return unescape(splitPath(s).back());
}
