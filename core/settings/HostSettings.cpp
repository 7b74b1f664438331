#include "core/settings/HostSettings.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <mutex>
#include <sstream>

#include "core/json/JsonCodec.h"
#include "core/json/JsonStrictReader.h"

namespace core {

MissingSettingError::MissingSettingError(std::string key)
    : std::runtime_error("setting '" + key + "' is missing (add it to the settings file)"),
      key_(std::move(key)) {}

HostSettings& HostSettings::Instance() {
  static HostSettings settings;
  return settings;
}

HostSettings::Values HostSettings::Parse(std::string_view json, std::string_view origin) {
  // Editors may start a UTF-8 file with a byte-order mark: it does not belong to the document.
  constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
  if (json.substr(0, kByteOrderMark.size()) == kByteOrderMark) json.remove_prefix(kByteOrderMark.size());
  JsonValue doc;
  try {
    // Strict: a typo in a hand-edited file must not read as a missing or different setting.
    doc = JsonStrictReader::Read(json);
  } catch (const JsonSyntaxError& e) {
    throw SettingsFileError(std::string(origin) + ": " + e.what());
  }
  if (!doc.IsMap())
    throw SettingsFileError(std::string(origin) + ": not a JSON object of settings");
  Values values;
  for (const auto& [key, value] : doc.AsMap()) {
    switch (value.kind()) {
      case JsonKind::Null: break;
      case JsonKind::String: values.emplace(key, value.AsString()); break;
      case JsonKind::Bool:
      case JsonKind::Int:
      case JsonKind::Double: values.emplace(key, JsonCodec::Serialize(value)); break;
      case JsonKind::List:
      case JsonKind::Map:
        throw SettingsFileError(std::string(origin) + ": setting '" + key +
                                "' must be a text, a number or a boolean");
    }
  }
  return values;
}

void HostSettings::LoadText(std::string_view json) {
  Values values = Parse(json, "settings");
  std::unique_lock lock(mutex_);
  values_.swap(values);
}

void HostSettings::LoadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in)
    throw SettingsFileError("cannot read settings file '" + path.string() +
                            "': " + std::strerror(errno));
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) throw SettingsFileError("cannot read settings file '" + path.string() + "'");
  Values values = Parse(text.str(), "settings file '" + path.string() + "'");
  std::unique_lock lock(mutex_);
  values_.swap(values);
}

void HostSettings::Set(std::string key, std::string value) {
  std::unique_lock lock(mutex_);
  values_.insert_or_assign(std::move(key), std::move(value));
}

void HostSettings::Remove(std::string_view key) {
  std::unique_lock lock(mutex_);
  if (auto it = values_.find(key); it != values_.end()) values_.erase(it);
}

std::optional<std::string> HostSettings::Get(std::string_view key) const {
  std::shared_lock lock(mutex_);
  auto it = values_.find(key);
  if (it == values_.end()) return std::nullopt;
  return it->second;
}

std::string HostSettings::Require(std::string_view key) const {
  if (auto value = Get(key)) return *std::move(value);
  throw MissingSettingError(std::string(key));
}

}  // namespace core
