// Settings sources in order of strength: defaults, file, environment, flags.
#include "Settings.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "Error.h"

namespace {

// A variable set to the empty text counts as unset, so the environment cannot blank a value that a
// weaker source gave.
std::string envOr(const char* vName, const std::string& vElse) {
  const char* v = std::getenv(vName);
  return (v && *v) ? std::string(v) : vElse;
}

std::string home() {
  return envOr("HOME", "/tmp");
}

// '\r' is in the set so that files with CRLF line ends read the same. For " ab " b is 1 and e is
// 2, which gives a length of 2.
std::string trim(const std::string& s) {
  auto b = s.find_first_not_of(" \t\r");
  if (b == std::string::npos) return "";
  auto e = s.find_last_not_of(" \t\r");
  return s.substr(b, e - b + 1);
}

// "media-url" becomes "OVAN_MEDIA_URL". The cast to unsigned char is needed because toupper is
// undefined for negative values.
std::string envName(const std::string& key) {
  std::string n = "OVAN_";
  for (char c : key)
    n += (c == '-') ? '_' : static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return n;
}

}  // namespace

const std::vector<std::pair<std::string, std::string>>& Settings::defaults() {
  // Built on the first call, so HOME and the XDG data folder are read from the environment once
  // and later changes to them do not show here.
  static const std::vector<std::pair<std::string, std::string>> kDefaults = {
      {"endpoint", "http://127.0.0.1:8642/webService/default/index"},
      {"media-url", "http://127.0.0.1:8642/ovanmedia/"},
      // The shared key text that enciphers the sign-up password field; the service reads the
      // same setting with the same default.
      {"shared-key", "OvanKey14"},
      {"course", ""},
      {"storage", envOr("XDG_DATA_HOME", home() + "/.local/share") + "/ovan"},
      {"home", home()},
      {"platform", "WIN"},
      {"screen", "1024x768"},
      {"fullscreen", "1"},
      {"test-prefix", ""},
      // A file every print job is written to as PDF, in place of the print queue.
      {"print-to", ""},
      // How many times its own size an expansion archive may unpack to.
      {"unpack-ratio", "200"},
      // When media may be downloaded or streamed: "wifi-only" (Wi-Fi or wired, not metered),
      // "any" network, or "never".
      {"media-network", "wifi-only"},
  };
  return kDefaults;
}

// With every default key in the map from the start, has() can tell known keys from unknown ones,
// and loadEnvironment() has the names to look up.
Settings::Settings() {
  for (const auto& [k, v] : defaults()) mValues[k] = v;
}

void Settings::writeValue(const std::string& vPath, const std::string& vKey,
                          const std::string& vValue) {
  namespace fs = std::filesystem;
  std::vector<std::string> lines;
  bool written = false;
  {
    std::ifstream in(vPath);
    for (std::string line; std::getline(in, line);) {
      // Comment and blanks are cut from a copy for the comparison only; lines that do not match go
      // back as they were read.
      std::string body = trim(line.substr(0, line.find('#')));
      auto eq = body.find('=');
      if (!written && eq != std::string::npos && trim(body.substr(0, eq)) == vKey) {
        line = vKey + " = " + vValue;
        written = true;
      }
      lines.push_back(line);
    }
  }
  // A file that is missing gives no lines, so it comes into being with this single one.
  if (!written) lines.push_back(vKey + " = " + vValue);
  fs::path path(vPath);
  std::error_code ec;
  // A failure here is not looked at, since opening the new file below then fails and is reported.
  if (path.has_parent_path()) fs::create_directories(path.parent_path(), ec);
  // The new file lies beside the old one, so that the rename stays within one file system and
  // swaps the content in one step.
  fs::path tmp = path;
  tmp += ".new";
  {
    std::ofstream out(tmp, std::ios::trunc);
    for (const auto& l : lines) out << l << '\n';
    // Flushing brings buffered write errors out before the test; in the destructor they would go
    // unnoticed.
    out.flush();
    if (!out) {
      fs::remove(tmp, ec);
      throw Error("settings " + vPath + ": cannot be written");
    }
  }
  fs::rename(tmp, path, ec);
  if (ec) {
    fs::remove(tmp, ec);
    throw Error("settings " + vPath + ": cannot be replaced");
  }
}

std::string Settings::defaultFile() {
  return envOr("XDG_CONFIG_HOME", home() + "/.config") + "/ovan/settings.ini";
}

void Settings::loadFile(const std::string& vPath) {
  std::ifstream in(vPath);
  // A missing settings file is no error: the values so far stand.
  if (!in) return;
  std::string line;
  for (int n = 1; std::getline(in, line); ++n) {
    // The cut comes first, so "screen = 800x600 # small" leaves "screen = 800x600", and a value
    // cannot contain '#'.
    line = trim(line.substr(0, line.find('#')));
    // Section headings are skipped and do not qualify the keys under them.
    if (line.empty() || line[0] == '[') continue;
    auto eq = line.find('=');
    if (eq == std::string::npos)
      throw Error("settings " + vPath + " line " + std::to_string(n) + ": expected key = value");
    std::string key = trim(line.substr(0, eq));
    if (!has(key))
      throw Error("settings " + vPath + " line " + std::to_string(n) + ": unknown key \"" + key +
                  "\"");
    // Only the first '=' splits the line: "test-prefix = a=b" stores "a=b".
    mValues[key] = trim(line.substr(eq + 1));
  }
}

void Settings::loadEnvironment() {
  // The current value is the fallback, so only variables that are set override. An OVAN_ variable
  // for an unknown key is never looked up.
  for (auto& [k, v] : mValues) v = envOr(envName(k).c_str(), v);
}

std::vector<std::string> Settings::loadFlags(const std::vector<std::string>& vArgs) {
  std::vector<std::string> rest;
  for (std::size_t i = 0; i < vArgs.size(); ++i) {
    const std::string& a = vArgs[i];
    if (a.rfind("--", 0) != 0) {
      rest.push_back(a);
      continue;
    }
    std::string key = a.substr(2), value;
    auto eq = key.find('=');
    bool inline_ = eq != std::string::npos;
    // The value has to be taken before key is shortened: "screen=800x600" splits at 6 into
    // "screen" and "800x600".
    if (inline_) value = key.substr(eq + 1), key = key.substr(0, eq);
    if (!has(key)) {
      // The flag is handed back whole, with its "--", so that the caller can still interpret it.
      rest.push_back(a);
      continue;
    }
    if (!inline_) {
      if (i + 1 >= vArgs.size()) throw Error("flag --" + key + " needs a value");
      // Moving i on keeps the value from being read again as an argument of its own.
      value = vArgs[++i];
    }
    mValues[key] = value;
  }
  return rest;
}

// An unknown key and an empty value look alike here; has() tells them apart.
std::string Settings::get(const std::string& vKey) const {
  auto it = mValues.find(vKey);
  return it == mValues.end() ? std::string() : it->second;
}

void Settings::set(const std::string& vKey, const std::string& vValue) {
  mValues[vKey] = vValue;
}

std::optional<std::pair<int, int>> Settings::screenSize(const std::string& vText) {
  auto side = [](const std::string& v) -> std::optional<int> {
    // At most five characters, all digits, keeps stoi from throwing. "99999" passes this test and
    // fails the range below.
    if (v.empty() || v.size() > 5 || v.find_first_not_of("0123456789") != std::string::npos)
      return std::nullopt;
    int n = std::stoi(v);
    return n >= 1 && n <= 16384 ? std::optional(n) : std::nullopt;
  };
  auto x = vText.find('x');
  if (x == std::string::npos) return std::nullopt;
  // For "1024x768" x is 4. A second 'x' lands in the height and fails its digit test.
  auto w = side(vText.substr(0, x)), h = side(vText.substr(x + 1));
  if (!w || !h) return std::nullopt;
  return std::pair(*w, *h);
}

// Belongs after the last source is loaded, since the loaders store these values without looking at
// them.
void Settings::check() const {
  const std::string screen = get("screen");
  if (!screenSize(screen))
    throw Error("setting screen: \"" + screen +
                "\" is no size; give WIDTHxHEIGHT in pixels, such as 1024x768");
  const std::string media = get("media-network");
  if (media != "wifi-only" && media != "any" && media != "never")
    throw Error("setting media-network: \"" + media + "\" is none of wifi-only, any, never");
}
