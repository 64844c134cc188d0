// One activity result of a child as the player sends and keeps it: guid, has_score, percent,
// timestamp, star. Parsing checks every field, so that a bad entry never reaches the store.
#pragma once

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>
#include <vector>

struct ResultEntry {
  std::string guid;
  int has_score = 0;
  // The number as the player wrote it (JSON text), so that it goes back unchanged.
  std::string percent = "0";
  // "YYYY-MM-DD HH:MM:SS" in UTC: ordered as text the same way as in time.
  std::string timestamp;
  int star = 0;

  static constexpr std::size_t kMaxEntries = 2000;

  static bool isGuid(std::string_view v);
  static bool isTimestamp(std::string_view v);
  // Throws std::invalid_argument naming the entry and field that is wrong.
  static ResultEntry fromJson(const nlohmann::json& vEntry, std::size_t vIndex);
  static std::vector<ResultEntry> listFromJson(const nlohmann::json& vList);
  // Appends the entry as a JSON object.
  void appendJson(std::string& vOut) const;
};
