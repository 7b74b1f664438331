#include "core/script/NativeScriptBridge.h"

#include <lua.hpp>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <span>

#include "core/native/PbModule.h"
#include "core/native/ProtoImporter.h"
#include "core/native/SignedBufferDecoder.h"
#include "core/settings/BuildFlags.h"
#include "core/settings/CoreSettings.h"
#include "engine/assets/Resources.h"
#include "engine/assets/TextAsset.h"
#include "engine/Debug.h"
#include "engine/NullReferenceError.h"

namespace core {

std::optional<std::string> NativeScriptBridge::scriptKey_;

void NativeScriptBridge::SetScriptKey(std::optional<std::string> key) { scriptKey_ = std::move(key); }

std::string NativeScriptBridge::Decode(std::string bytes) {
  std::span<const uint8_t> view(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  if (core::SignedBufferDecoder::IsMarked(view) && !scriptKey_)
    throw MissingScriptKeyError("a marked script needs the setting \"scriptKey\", which is missing");
  core::SignedBufferDecoder decoder(scriptKey_.value_or(""));
  auto out = decoder.DecodeOrKeep(view);
  return std::string(out.begin(), out.end());
}

std::string NativeScriptBridge::DecodeScript(std::string_view name, std::string bytes) {
  std::span<const uint8_t> view(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  if (!core::SignedBufferDecoder::IsMarked(view)) return bytes;
  if (!scriptKey_) throw MissingScriptKeyError("a marked script needs the setting \"scriptKey\", which is missing");
  const core::SignedBufferDecoder decoder(*scriptKey_);
  // The encoder writes whole words: a payload that is not is truncated or damaged.
  const size_t payload = view.size() - core::SignedBufferDecoder::kMark.size();
  size_t length = view.size();
  uint8_t* plain = payload % 4 == 0 ? decoder.Decode(view.data(), &length) : nullptr;
  if (!plain)
    throw ScriptDecodeError(std::string(settings::kScriptDecodeErrorHead) + std::string(name) +
                            std::string(settings::kScriptDecodeErrorTail));
  std::string out(reinterpret_cast<const char*>(plain), length);
  decoder.Free(plain);
  return out;
}

void NativeScriptBridge::OpenPb(lua_State* L) {
  lua_pushcfunction(L, luaopen_pb);
  lua_call(L, 0, 0);
}

void NativeScriptBridge::ImportProtoFile(const std::string& path) { pb_import_file(path.c_str()); }

void NativeScriptBridge::ImportProtoData(const std::string& name, std::string_view data) {
  if (data.size() > static_cast<size_t>(INT32_MAX)) throw std::length_error("schema text too large");
  pb_import_data(name.c_str(), data.data(), static_cast<int32_t>(data.size()));
}

void NativeScriptBridge::LoadProto(const std::string& name) {
  engine::Debug::Log("NativeScriptBridge.LoadProto " + name);
  if (name.empty()) {
    engine::Debug::LogWarning("NativeScriptBridge.LoadProto: no schema name given");
    return;
  }
  if (BuildFlags::IsEditor()) {
    ImportSchemaFile(name, name);
  } else if (BuildFlags::ResourcesMode) {
    auto resource = engine::Resources::Load<engine::TextAsset>(settings::kProtoResource);
    if (!resource) throw engine::NullReferenceError("the schema resource " + std::string(settings::kProtoResource) + " is missing");
    ImportProtoData(name, resource->bytes());
    engine::Resources::UnloadAsset(resource.get());
  } else {
    // Packaged schemas carry the asset suffix; when the plain name is there too (schemas import
    // each other by plain names), that one is used so a schema is never defined under two names.
    std::error_code ec;
    bool plain = false;
    for (const std::string& disk : ProtoImporter::Instance().Sources().DiskFilesFor(name))
      plain = plain || std::filesystem::is_regular_file(disk, ec);
    ImportSchemaFile(name, plain ? name : name + std::string(settings::kAssetSuffix));
  }
}

void NativeScriptBridge::ImportSchemaFile(const std::string& name, const std::string& file) {
  // What the native import entry does, keeping its outcome (asking the pool again would search
  // the disk a second time and repeat the importer's lines).
  auto& importer = ProtoImporter::Instance();
  if (importer.Import(file)) return;
  // The importer's own lines say why a file that exists did not import; a missing file gets one
  // line a script writer can act on.
  std::error_code ec;
  auto candidates = importer.Sources().DiskFilesFor(file);
  for (const std::string& disk : candidates)
    if (std::filesystem::exists(disk, ec)) return;
  const std::string head = "pb.load('" + name + "'): ";
  if (importer.Sources().MappingCount() == 0) {
    engine::Debug::LogWarning(head + "no schema folder is mapped (pb.cleanProto removed it; pb.mapPath adds one)");
    return;
  }
  if (candidates.empty()) {
    engine::Debug::LogWarning(head + "no schema folder maps '" + file + "' (a name is a relative path without '.' or '..' parts)");
    return;
  }
  std::string looked;
  for (const std::string& disk : candidates) looked += (looked.empty() ? "'" : " or '") + disk + "'";
  engine::Debug::LogWarning(head + "no schema file " + looked +
                            "; names are relative to the game's schema folder 'Lua/Proto'");
}

}  // namespace core
