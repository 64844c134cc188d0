// Stands in for the player's web-service client: builds the envelope (xNow, xToken, parent_id,
// Command) and the enciphered fields exactly as the player does, posts form fields over loopback
// and follows "time_sync" answers (at most twice for one call, as the player does).
#pragma once

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class ServiceClient {
 public:
  using Fields = std::vector<std::pair<std::string, std::string>>;
  using Clock = std::function<std::int64_t()>;

  // vClock is the device's clock in seconds (the system clock when empty).
  explicit ServiceClient(int vPort, Clock vClock = {});

  // The envelope fields for the current digest, parent and time (plus the learned offset).
  Fields envelope(const std::string& vCommand) const;
  // One request, the answer as it came; no time_sync is followed.
  nlohmann::json post(const Fields& vFields);
  // A command with its fields after the envelope; follows time_sync like the player.
  nlohmann::json call(const std::string& vCommand, const Fields& vFields = {});

  nlohmann::json signUp(const std::string& vEmail, const std::string& vPassword,
                        const std::string& vSharedKey = "OvanKey14");
  // Keeps the parent identifier of a "success" or "password_update" answer.
  nlohmann::json signIn(const std::string& vEmail, const std::string& vPassword);
  nlohmann::json changePassword(const std::string& vEmail, const std::string& vNewPassword);
  nlohmann::json resultSync(std::int64_t vChildId, const nlohmann::json& vResult);
  // Signs up, signs in and creates one child; answers the child's identifier.
  std::int64_t newParentWithChild(const std::string& vEmail, const std::string& vPassword);

  static std::string digestOf(const std::string& vPassword);
  // The sample course's activities in course order, from 0 to 159: "LVL01_U01A01" ...
  static std::string activityId(int vIndex);

  // The loopback address the requests come from (127.0.0.1 when empty), so that a test can play
  // callers at several addresses.
  std::string source;
  std::optional<std::string> digest;
  std::int64_t parentId = 0;
  std::int64_t deltaTime = 0;
  int timeSyncRounds = 0;
  httplib::Client http;

 private:
  // One request over a socket bound to the source address, the connection closed after it.
  std::string postFrom(const std::string& vBody);

  Clock mClock;
  int mPort;
};
