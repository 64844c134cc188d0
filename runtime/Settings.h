// The player's settings: defaults, then the settings file, then OVAN_* environment variables,
// then command-line flags. Private storage, home and course folders all come from here, so that
// tests point them at temporary folders.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

class Settings {
 public:
  // Keys and defaults (the folders default to the XDG folders of the user).
  static const std::vector<std::pair<std::string, std::string>>& defaults();

  Settings();
  // Reads "key = value" lines; '#' starts a comment. Unknown keys are an error naming the line.
  void loadFile(const std::string& vPath);
  void loadEnvironment();
  // Takes "--key=value" and "--key value" for every known key; returns what it did not take.
  std::vector<std::string> loadFlags(const std::vector<std::string>& vArgs);

  std::string get(const std::string& vKey) const;
  void set(const std::string& vKey, const std::string& vValue);
  bool has(const std::string& vKey) const { return mValues.count(vKey) > 0; }
  // Writes "vKey = vValue" into the settings file at vPath, in place of the key's line or after
  // the last one, keeping every other line; the file is replaced whole, or left as it was.
  static void writeValue(const std::string& vPath, const std::string& vKey,
                         const std::string& vValue);
  // "1024x768" as its width and height in pixels; empty for anything else, or a side outside
  // 1 to 16384.
  static std::optional<std::pair<int, int>> screenSize(const std::string& vText);
  // Throws Error naming the setting when a value cannot be used.
  void check() const;
  // The default settings file: $XDG_CONFIG_HOME/ovan/settings.ini.
  static std::string defaultFile();

 private:
  std::map<std::string, std::string> mValues;
};
