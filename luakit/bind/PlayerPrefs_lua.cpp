// PlayerPrefs: string, int and float values by key; the getters take an optional default.
#include "engine/PlayerPrefs.h"
#include "luakit/Binder.h"
#include "luakit/bind/EngineBindings.h"

namespace luakit::bind {

void RegisterPlayerPrefs(ScriptState& state) {
  using engine::PlayerPrefs;
  Module(state, "PlayerPrefs")
      .Function("GetString",
                [](const std::string& key, std::optional<std::string> fallback) {
                  return PlayerPrefs::GetString(key, fallback.value_or(""));
                })
      .Function("SetString", [](const std::string& key, std::string value) { PlayerPrefs::SetString(key, std::move(value)); })
      .Function("GetInt",
                [](const std::string& key, std::optional<int> fallback) {
                  return PlayerPrefs::GetInt(key, fallback.value_or(0));
                })
      .Function("SetInt", [](const std::string& key, int value) { PlayerPrefs::SetInt(key, value); })
      .Function("GetFloat",
                [](const std::string& key, std::optional<float> fallback) {
                  return PlayerPrefs::GetFloat(key, fallback.value_or(0.f));
                })
      .Function("SetFloat", [](const std::string& key, float value) { PlayerPrefs::SetFloat(key, value); })
      .Function("HasKey", [](const std::string& key) { return PlayerPrefs::HasKey(key); })
      .Function("DeleteKey", [](const std::string& key) { PlayerPrefs::DeleteKey(key); })
      .Function("DeleteAll", &PlayerPrefs::DeleteAll)
      .Function("Save", &PlayerPrefs::Save);
}

}  // namespace luakit::bind
