#pragma once
// Player preferences: string, int and float values by key, kept in one file under the
// persistent path and written atomically (temporary file, flush, rename).
#include <filesystem>
#include <map>
#include <string>
#include <variant>

namespace engine {

class PrefsStore {
 public:
  using Value = std::variant<std::string, int, float>;
  explicit PrefsStore(std::filesystem::path file = {});

  // Loads the file once, on first use; a missing or unreadable file is an empty store.
  void EnsureLoaded();
  std::string GetString(const std::string& key, const std::string& fallback = "");
  int GetInt(const std::string& key, int fallback = 0);
  float GetFloat(const std::string& key, float fallback = 0);
  void SetString(const std::string& key, std::string value);
  void SetInt(const std::string& key, int value);
  void SetFloat(const std::string& key, float value);
  bool HasKey(const std::string& key);
  void DeleteKey(const std::string& key);
  void DeleteAll();
  // Writes the file when anything changed; throws std::system_error when it cannot.
  void Save();
  const std::filesystem::path& file() const { return file_; }

 private:
  std::filesystem::path file_;
  std::map<std::string, Value> values_;
  bool loaded_ = false;
  bool dirty_ = false;
};

class PlayerPrefs {
 public:
  static std::string GetString(const std::string& key, const std::string& fallback = "");
  static int GetInt(const std::string& key, int fallback = 0);
  static float GetFloat(const std::string& key, float fallback = 0);
  static void SetString(const std::string& key, std::string value);
  static void SetInt(const std::string& key, int value);
  static void SetFloat(const std::string& key, float value);
  static bool HasKey(const std::string& key);
  static void DeleteKey(const std::string& key);
  static void DeleteAll();
  static void Save();
};

}  // namespace engine
