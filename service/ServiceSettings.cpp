// Settings keys, their sources and their checks.
#include "ServiceSettings.h"

#include "RequestLog.h"
#include "TrustedProxies.h"

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <stdexcept>

namespace {

// Turns text from the settings file, the environment and the command line into checked fields.
// load starts from the struct's defaults and passes each source through set, so a later source
// overwrites an earlier one and all of them meet the same checks. finish then fills the paths that
// depend on the data folder and checks what can be judged only once the last source is in. The
// list below decides which variables and flags are looked at, while set has its own chain of keys,
// so a new key must go into both. Wrong input ends in std::invalid_argument.
const std::vector<std::string>& keys() {
  static const std::vector<std::string> k = {"listen",
                                             "port",
                                             "db",
                                             "media",
                                             "data-dir",
                                             "key-file",
                                             "outbox",
                                             "shared-key",
                                             "app-version",
                                             "max-body-bytes",
                                             "threads",
                                             "queued-connections",
                                             "result-cache-mb",
                                             "smtp-url",
                                             "smtp-from",
                                             "smtp-user",
                                             "smtp-password",
                                             "course",
                                             "loops",
                                             "max-connections",
                                             "connections-per-address",
                                             "request-seconds",
                                             "keep-alive-seconds",
                                             "parents-https",
                                             "metrics-listen",
                                             "drain-seconds",
                                             "log-format",
                                             "trusted-proxies"};
  return k;
}

// Guards only the flags; a key from the settings file is checked by the last branch of set.
bool known(const std::string& vKey) {
  for (const auto& k : keys())
    if (k == vKey) return true;
  return false;
}

// A variable that is set but empty counts as not set and gives vElse.
std::string envOr(const char* vName, const std::string& vElse) {
  const char* v = std::getenv(vName);
  return v && *v ? v : vElse;
}

std::string trim(const std::string& v) {
  // Stripping \r lets a file with Windows line ends read the same, since getline leaves that
  // character on the line.
  auto a = v.find_first_not_of(" \t\r");
  if (a == std::string::npos) return "";
  // Last minus first plus one is the length: " ab " has its first at 1 and its last at 2, so 2
  // characters are kept.
  return v.substr(a, v.find_last_not_of(" \t\r") - a + 1);
}

// The shared key goes by the player's name; the others carry the service's prefix.
std::string envName(const std::string& vKey) {
  if (vKey == "shared-key") return "OVAN_SHARED_KEY";
  std::string n = "OVAN_SERVICE_";
  // Shells take no hyphen in a variable name, so "data-dir" is looked up as OVAN_SERVICE_DATA_DIR.
  for (char c : vKey) n += c == '-' ? '_' : static_cast<char>(std::toupper(c));
  return n;
}

// Reads a whole number from 1 to vMax. A caller that gives 0 a meaning must handle it before the
// call.
std::size_t positive(const std::string& vKey, const std::string& vValue, std::size_t vMax) {
  std::size_t used = 0;
  unsigned long long n = 0;
  try {
    // stoull stops at the first character it can't use and reports how many it took: "80x" gives 2
    // of 3 and is refused below. "-1" wraps to a huge number and fails against vMax.
    n = std::stoull(vValue, &used);
  } catch (const std::exception&) {
    // Text without digits or a number too large ends here; 0 can't equal the length of a non-empty
    // value, and the empty one has its own test.
    used = 0;
  }
  if (used != vValue.size() || vValue.empty() || n == 0 || n > vMax)
    throw std::invalid_argument("setting " + vKey + ": expected a whole number from 1 to " +
                                std::to_string(vMax));
  return static_cast<std::size_t>(n);
}

// Whole milliseconds from a decimal number of seconds ("2", "0.25"), within 1 ms and vMaxSeconds.
std::chrono::milliseconds seconds(const std::string& vKey, const std::string& vValue,
                                  double vMaxSeconds) {
  std::size_t used = 0;
  double n = 0;
  try {
    n = std::stod(vValue, &used);
  } catch (const std::exception&) {
    used = 0;
  }
  // Written as !(n >= 0.001) because stod accepts "nan", for which a plain n < 0.001 would be
  // false and let it through.
  if (used != vValue.size() || vValue.empty() || !(n >= 0.001) || n > vMaxSeconds)
    throw std::invalid_argument("setting " + vKey + ": expected seconds from 0.001 to " +
                                std::to_string(static_cast<int>(vMaxSeconds)));
  // Adding 0.5 before the cut rounds to the nearest millisecond: 1.9996 s is 1999.6, then 2000.1,
  // then 2000.
  return std::chrono::milliseconds(static_cast<std::int64_t>(n * 1000 + 0.5));
}

int portNumber(const std::string& vKey, const std::string& vValue) {
  // 0 asks for a free port and needs its own branch, as positive refuses it.
  if (vValue == "0") return 0;
  return static_cast<int>(positive(vKey, vValue, 65535));
}

}  // namespace

// Asked by finish only when no source named a data folder.
std::filesystem::path ServiceSettings::defaultDataDir() {
  std::string home = envOr("HOME", "/tmp");
  return std::filesystem::path(envOr("XDG_DATA_HOME", home + "/.local/share")) / "ovan";
}

std::filesystem::path ServiceSettings::defaultFile() {
  std::string home = envOr("HOME", "/tmp");
  return std::filesystem::path(envOr("XDG_CONFIG_HOME", home + "/.config")) / "ovan" /
         "service.ini";
}

const char* ServiceSettings::usage() {
  return "usage: ovan-service [--listen HOST:PORT] [--port PORT] [--db sqlite:PATH | --db "
         "postgresql://...]\n"
         "                    [--media DIR] [--settings FILE] [--data-dir DIR] [--KEY VALUE]\n"
         "Listens on 127.0.0.1:8642 by default; port 0 picks a free port. Every settings key\n"
         "(see docs/service.md) is also a flag.\n";
}

// Stores one value, whatever its source. Text settings accept an empty value, so "--db=" goes back
// to the default database even when the file named another.
void ServiceSettings::set(const std::string& vKey, const std::string& vValue) {
  if (vKey == "listen") {
    // The last colon splits, because an IPv6 host has colons of its own: "[::1]:8642" gives
    // "[::1]" and 8642.
    auto colon = vValue.rfind(':');
    if (colon == std::string::npos || colon == 0)
      throw std::invalid_argument("setting listen: expected HOST:PORT");
    host = vValue.substr(0, colon);
    // The brackets only mark where the address ends in HOST:PORT; the host is kept without them,
    // as "::1".
    if (host.size() > 2 && host.front() == '[' && host.back() == ']')
      host = host.substr(1, host.size() - 2);
    port = portNumber(vKey, vValue.substr(colon + 1));
  } else if (vKey == "metrics-listen") {
    // Split as for listen. Giving this key replaces the default port of -1, which is what turns
    // the second listener on.
    auto colon = vValue.rfind(':');
    if (colon == std::string::npos || colon == 0)
      throw std::invalid_argument("setting metrics-listen: expected HOST:PORT");
    metricsHost = vValue.substr(0, colon);
    if (metricsHost.size() > 2 && metricsHost.front() == '[' && metricsHost.back() == ']')
      metricsHost = metricsHost.substr(1, metricsHost.size() - 2);
    metricsPort = portNumber(vKey, vValue.substr(colon + 1));
  } else if (vKey == "drain-seconds") {
    // 0 means no drain and is taken apart, since seconds starts at one millisecond.
    drainTime = vValue == "0" ? std::chrono::milliseconds(0) : seconds(vKey, vValue, 3600);
  } else if (vKey == "log-format") {
    // The result is dropped; the call stands before the assignment, so that if it throws, the
    // former format stays.
    RequestLog::formatOf(vValue);
    logFormat = vValue;
  } else if (vKey == "trusted-proxies") {
    // Built from the text and discarded at once, before the text is stored, so an exception from
    // it surfaces while settings are read.
    TrustedProxies{vValue};
    trustedProxies = vValue;
  } else if (vKey == "port") {
    port = portNumber(vKey, vValue);
  } else if (vKey == "db") {
    database = vValue;
  } else if (vKey == "media") {
    mediaDir = vValue;
  } else if (vKey == "course") {
    course = vValue;
  } else if (vKey == "data-dir") {
    dataDir = vValue;
  } else if (vKey == "key-file") {
    keyFile = vValue;
  } else if (vKey == "outbox") {
    outbox = vValue;
  } else if (vKey == "shared-key") {
    sharedKey = vValue;
  } else if (vKey == "app-version") {
    appVersion = vValue;
  } else if (vKey == "max-body-bytes") {
    // At most 1 GiB, 1073741824 bytes.
    maxBodyBytes = positive(vKey, vValue, std::size_t(1) << 30);
  } else if (vKey == "threads") {
    threads = positive(vKey, vValue, 1024);
  } else if (vKey == "queued-connections") {
    queuedConnections = positive(vKey, vValue, 1 << 20);
  } else if (vKey == "loops") {
    loops = positive(vKey, vValue, 1024);
  } else if (vKey == "max-connections") {
    maxConnections = positive(vKey, vValue, 1 << 20);
  } else if (vKey == "connections-per-address") {
    connectionsPerAddress = positive(vKey, vValue, 1 << 20);
  } else if (vKey == "request-seconds") {
    requestTime = seconds(vKey, vValue, 3600);
  } else if (vKey == "keep-alive-seconds") {
    keepAliveTime = seconds(vKey, vValue, 3600);
  } else if (vKey == "result-cache-mb") {
    // 0 switches the cache off, so it must not reach positive.
    resultCacheMb = vValue == "0" ? 0 : positive(vKey, vValue, 1 << 20);
  } else if (vKey == "smtp-url") {
    smtpUrl = vValue;
  } else if (vKey == "smtp-from") {
    smtpFrom = vValue;
  } else if (vKey == "smtp-user") {
    smtpUser = vValue;
  } else if (vKey == "smtp-password") {
    smtpPassword = vValue;
  } else if (vKey == "parents-https") {
    // Only these two spellings pass; "True" or "1" throws rather than being read as false.
    if (vValue != "true" && vValue != "false")
      throw std::invalid_argument("setting parents-https: expected true or false");
    parentsHttps = vValue == "true";
  } else {
    throw std::invalid_argument("unknown setting \"" + vKey + "\"");
  }
}

// Applies the lines in order, so a repeated key keeps its last value. The first wrong line throws,
// with the lines above it already applied.
void ServiceSettings::loadFile(const std::filesystem::path& vPath) {
  std::ifstream in(vPath);
  if (!in) throw std::invalid_argument("settings " + vPath.string() + ": cannot be read");
  std::string line;
  int n = 0;
  while (std::getline(in, line)) {
    ++n;
    // The rest of the line is a comment wherever the # stands, so a value in the file can't
    // contain one.
    auto hash = line.find('#');
    if (hash != std::string::npos) line.resize(hash);
    line = trim(line);
    // Section headers are skipped and don't change the meaning of the keys below them. The empty
    // test comes first because front and back need a character.
    if (line.empty() || (line.front() == '[' && line.back() == ']')) continue;
    // The first = splits, so a database URL ending in "?sslmode=require" keeps its own.
    auto eq = line.find('=');
    std::string where = "settings " + vPath.string() + " line " + std::to_string(n) + ": ";
    if (eq == std::string::npos) throw std::invalid_argument(where + "expected key = value");
    std::string key = trim(line.substr(0, eq));
    try {
      set(key, trim(line.substr(eq + 1)));
    } catch (const std::invalid_argument& error) {
      // set knows the key but not the place, so the file and line number are put in front here.
      throw std::invalid_argument(where + error.what());
    }
  }
}

ServiceSettings ServiceSettings::load(const std::vector<std::string>& vArgs, bool& vHelp) {
  ServiceSettings s;
  vHelp = false;
  // The settings file named by a flag is read first, whatever its place among the flags.
  std::filesystem::path file;
  for (std::size_t i = 0; i < vArgs.size(); ++i) {
    // Both spellings are accepted and the last one wins; "--settings=" is 11 characters long.
    if (vArgs[i] == "--settings" && i + 1 < vArgs.size()) file = vArgs[i + 1];
    if (vArgs[i].rfind("--settings=", 0) == 0) file = vArgs[i].substr(11);
  }
  // A named file replaces the default one and must be readable, while the default one may be
  // missing.
  if (!file.empty())
    s.loadFile(file);
  else if (std::filesystem::exists(defaultFile()))
    s.loadFile(defaultFile());
  for (const auto& key : keys()) {
    const char* v = std::getenv(envName(key).c_str());
    // An empty variable is skipped, so it can't clear a value from the file.
    if (v && *v) s.set(key, v);
  }
  for (std::size_t i = 0; i < vArgs.size(); ++i) {
    const std::string& a = vArgs[i];
    if (a == "--help" || a == "-h") {
      // The loop goes on and finish still runs, so a wrong setting throws even when help was asked
      // for.
      vHelp = true;
      continue;
    }
    if (a.rfind("--", 0) != 0) throw std::invalid_argument("unexpected argument \"" + a + "\"");
    std::string key = a.substr(2);
    std::string value;
    auto eq = key.find('=');
    if (eq != std::string::npos) {
      value = key.substr(eq + 1);
      key.resize(eq);
    } else {
      if (i + 1 >= vArgs.size()) throw std::invalid_argument("flag --" + key + " needs a value");
      // Moves past the value too, so it isn't read as a flag, even if it begins with "--".
      value = vArgs[++i];
    }
    // Already read in the first pass; skipped only here, after its value has been consumed.
    if (key == "settings") continue;
    if (!known(key)) throw std::invalid_argument("unknown flag --" + key);
    s.set(key, value);
  }
  // Must follow the last source: paths derived earlier would miss a data folder given by a flag.
  s.finish();
  return s;
}

void ServiceSettings::finish() {
  // Comes first because the next two lines build on it: /srv/ovan gives /srv/ovan/service.key and
  // /srv/ovan/outbox.
  if (dataDir.empty()) dataDir = defaultDataDir();
  if (keyFile.empty()) keyFile = dataDir / "service.key";
  if (outbox.empty()) outbox = dataDir / "outbox";
  // The character loop below would let an empty key pass.
  if (sharedKey.empty()) throw std::invalid_argument("setting shared-key: must not be empty");
  // The player takes the low byte of each character code: only ASCII gives both sides one key.
  for (unsigned char c : sharedKey)
    if (c < 0x20 || c > 0x7e)
      throw std::invalid_argument("setting shared-key: only printable ASCII characters");
  if (appVersion.empty()) throw std::invalid_argument("setting app-version: must not be empty");
  // A mistyped folder would otherwise answer every media request 404 without a word.
  if (!mediaDir.empty() && !std::filesystem::is_directory(mediaDir))
    throw std::invalid_argument("setting media: " + mediaDir.string() + " is not a folder");
}

// Needs finish to have run; before that an unset dataDir would give a path relative to the working
// folder.
std::string ServiceSettings::databaseOrDefault() const {
  return database.empty() ? "sqlite:" + (dataDir / "ovan-service.db").string() : database;
}
