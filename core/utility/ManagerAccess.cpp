#include "core/utility/ManagerAccess.h"

#include <string>

#include "core/script/ScriptFileResolver.h"
#include "core/script/ScriptHost.h"
#include "core/settings/CoreSettings.h"
#include "core/utility/HostHooks.h"
#include "engine/Debug.h"
#include "engine/Handheld.h"
#include "engine/TypeRegistry.h"

namespace core {

namespace {
ContentAssetLoader* ContentLoaderFor(std::string_view operation) {
  ContentAssetLoader* loader = HostHooks::contentLoader.Call();
  if (!loader) engine::Debug::LogError(std::string(operation) + std::string(settings::kNoContentLoader));
  return loader;
}
}  // namespace

std::optional<HostType> ManagerAccess::FindType(std::string_view name) {
  const auto& registry = engine::TypeRegistry::Instance();
  // The full name is the class's namespace, '.', and the type's name; a bare name is looked up
  // as it is (scripts written before full names were known use it).
  const size_t dot = name.rfind('.');
  const std::string_view bare = dot == std::string_view::npos ? name : name.substr(dot + 1);
  const engine::ComponentType* type = registry.Find(bare);
  if (!type || registry.IsEngineType(bare)) return std::nullopt;
  if (dot != std::string_view::npos && (type->nameSpace.empty() || type->nameSpace != name.substr(0, dot)))
    return std::nullopt;
  return HostType{type->name, type->base, !type->create};
}

engine::Object* ManagerAccess::GetHttpMessageClient() { return HostHooks::httpMessageClient.Call(); }
engine::Object* ManagerAccess::GetConnectionHub() { return HostHooks::connectionHub.Call(); }
engine::Object* ManagerAccess::GetGameAudio() { return HostHooks::gameAudio.Call(); }
ScriptFileResolver& ManagerAccess::GetScriptFileResolver() { return ScriptFileResolver::Instance(); }
ScriptHost* ManagerAccess::GetScriptHost() { return ScriptHost::Instance(); }

void ManagerAccess::EchoBytes(std::span<const uint8_t> bytes, const std::function<void(std::span<const uint8_t>)>& function) {
  if (function) function(bytes);
  engine::Debug::LogWarning(std::string(settings::kEchoBytesPrefix) + std::to_string(bytes.size()) +
                            std::string(settings::kEchoBytesSuffix));
}

void ManagerAccess::EchoText(std::string_view text, const std::function<void(std::string_view)>& function) {
  engine::Debug::LogWarning(std::string(settings::kEchoTextLabel) + std::string(text) +
                            std::string(settings::kEchoTextLengthLabel) + std::to_string(Utf16Length(text)));
  if (function) function(text);
}

size_t ManagerAccess::Utf16Length(std::string_view text) {
  size_t units = 0;
  for (size_t i = 0; i < text.size();) {
    auto lead = static_cast<uint8_t>(text[i]);
    size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
    bool valid = length > 0 && i + length <= text.size();
    for (size_t k = 1; valid && k < length; ++k) valid = (static_cast<uint8_t>(text[i + k]) & 0xC0) == 0x80;
    if (!valid) {
      ++units;  // read as one replacement character
      ++i;
      continue;
    }
    units += length == 4 ? 2 : 1;  // outside the basic plane: a surrogate pair
    i += length;
  }
  return units;
}

std::shared_ptr<engine::Object> ManagerAccess::LoadAsset(std::string_view path) {
  ContentAssetLoader* loader = ContentLoaderFor("ManagerAccess.LoadAsset");
  return loader ? loader->LoadAsset(path) : nullptr;
}

void ManagerAccess::LoadAssetAsync(std::string_view path, std::function<void(std::shared_ptr<engine::Object>)> done) {
  ContentAssetLoader* loader = ContentLoaderFor("ManagerAccess.LoadAssetAsync");
  if (loader)
    loader->LoadAssetAsync(path, std::move(done));
  else if (done)
    done({});  // asynchronous loads report failure with null
}

void ManagerAccess::Vibrate() { engine::Handheld::Vibrate(); }

}  // namespace core
