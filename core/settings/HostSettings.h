#pragma once
// The host's settings: secrets and endpoints from a JSON file (an object of keys to texts), never
// from code. The executable loads the process's settings at start; a setting that is needed and
// missing is an error where it is used (Require). Safe from any thread.
//
// The keys are the table in core/settings/SettingsKeys.h (the README lists the same).
#include <filesystem>
#include <map>
#include <optional>
#include <shared_mutex>
#include <stdexcept>
#include <string>
#include <string_view>

namespace core {

// Require of a key the settings do not hold.
class MissingSettingError : public std::runtime_error {
 public:
  explicit MissingSettingError(std::string key);
  const std::string& key() const noexcept { return key_; }

 private:
  std::string key_;
};

// A settings file that cannot be read, is not strict JSON (the message names the line), or is not
// an object of plain values.
class SettingsFileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class HostSettings {
 public:
  HostSettings() = default;
  HostSettings(const HostSettings&) = delete;
  HostSettings& operator=(const HostSettings&) = delete;

  // The process's settings.
  static HostSettings& Instance();

  // Replace every setting with the document's. Text values are kept as they are, numbers and
  // booleans as their JSON text, null as absent. On any error the settings are left unchanged.
  void LoadFile(const std::filesystem::path& path);
  void LoadText(std::string_view json);

  void Set(std::string key, std::string value);
  void Remove(std::string_view key);
  std::optional<std::string> Get(std::string_view key) const;
  // The value, or MissingSettingError naming the key.
  std::string Require(std::string_view key) const;

 private:
  using Values = std::map<std::string, std::string, std::less<>>;
  static Values Parse(std::string_view json, std::string_view origin);

  mutable std::shared_mutex mutex_;
  Values values_;
};

}  // namespace core
