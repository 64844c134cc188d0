// The service's settings: defaults, then the settings file, then environment variables, then
// command-line flags. The shared key has the player's setting name and default.
#pragma once

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

struct ServiceSettings {
  std::string host = "127.0.0.1";
  int port = 8642;
  // "sqlite:PATH" or "postgresql://..."; empty: the SQLite file in the data folder.
  std::string database;
  std::filesystem::path dataDir;
  std::filesystem::path mediaDir;  // empty: no media served
  std::filesystem::path course;    // the course description; empty: the sample course
  std::filesystem::path keyFile;   // empty: service.key in the data folder
  std::filesystem::path outbox;    // empty: outbox/ in the data folder
  std::string sharedKey = "OvanKey14";
  std::string appVersion = "1.4.0";
  std::size_t maxBodyBytes = 1024 * 1024;
  std::size_t threads = 64;
  std::size_t queuedConnections = 1024;
  // The event loops that serve the connections; 0: one per core.
  std::size_t loops = 0;
  std::size_t maxConnections = 10000;
  std::size_t connectionsPerAddress = 256;
  // The time to receive a whole request, head and body.
  std::chrono::milliseconds requestTime{10000};
  // How long a connection may wait idle for its next request; a tenth of it when more than half
  // of maxConnections are open.
  std::chrono::milliseconds keepAliveTime{2000};
  // The memory for children's result lists kept between syncs; 0 keeps none.
  std::size_t resultCacheMb = 128;
  // The listener of /metrics, /healthz and /readyz, apart from the public one; port -1: none.
  std::string metricsHost = "127.0.0.1";
  int metricsPort = -1;
  // After SIGTERM, how long the service goes on accepting while it reports not ready, so that
  // the proxy moves new requests to the others first.
  std::chrono::milliseconds drainTime{0};
  // "text", "json" or "none": the line written for each request.
  std::string logFormat = "text";
  // Addresses and networks of the proxies whose X-Forwarded-For and X-Real-IP are believed.
  std::string trustedProxies;
  std::string smtpUrl;
  std::string smtpFrom = "ovan-service@localhost";
  std::string smtpUser;
  std::string smtpPassword;
  // The parents' pages are reached over https, through a proxy that ends TLS: their cookies are
  // then marked Secure.
  bool parentsHttps = false;

  // Applies every source in order. vArgs are the program's arguments without its name; "--help"
  // sets vHelp. Throws std::invalid_argument naming the setting, line or flag that is wrong.
  static ServiceSettings load(const std::vector<std::string>& vArgs, bool& vHelp);
  // The per-user data folder: $XDG_DATA_HOME/ovan or ~/.local/share/ovan.
  static std::filesystem::path defaultDataDir();
  // $XDG_CONFIG_HOME/ovan/service.ini or ~/.config/ovan/service.ini.
  static std::filesystem::path defaultFile();
  static const char* usage();

  void set(const std::string& vKey, const std::string& vValue);
  void loadFile(const std::filesystem::path& vPath);
  // Fills the folders left empty from the data folder and checks the values together.
  void finish();
  std::string databaseOrDefault() const;
};
