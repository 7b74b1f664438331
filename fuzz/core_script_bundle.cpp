// A script bundle file on any bytes, read as the script loader reads it: the bundle is cached under
// the name each of its scripts is looked for in, and every script is read and decoded. Any input
// gives the script's text, none, or ScriptDecodeError for a marked script that does not decode;
// never a crash, a hang or a large allocation. A plain script comes back byte for byte.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "core/native/SignedBufferDecoder.h"
#include "core/script/NativeScriptBridge.h"
#include "core/script/ScriptFileResolver.h"
#include "engine/Debug.h"
#include "engine/assets/AssetBundle.h"
#include "engine/assets/TextAsset.h"

namespace {

// The marked seeds in fuzz/corpus/core_script_bundle are packed under this key.
constexpr std::string_view kFuzzKey = "fuzzing-key-0001";
constexpr std::string_view kAssetSuffix = ".bytes";

class QuietLog : public engine::ILogHandler {
 public:
  void LogMessage(engine::LogType, std::string_view, const engine::Object*) override {}
  void LogException(const std::exception&, const engine::Object*) override {}
};

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

core::ScriptFileResolver& Resolver() {
  static core::ScriptFileResolver* resolver = [] {
    engine::Debug::SetLogHandler(std::make_shared<QuietLog>());
    core::NativeScriptBridge::SetScriptKey(std::string(kFuzzKey));
    return new core::ScriptFileResolver(true);
  }();
  return *resolver;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto& resolver = Resolver();
  auto bundle = engine::AssetBundle::LoadFromMemory(std::string(reinterpret_cast<const char*>(data), size), "fuzzed");
  if (!bundle) return 0;
  for (const std::string& name : bundle->GetAllAssetNames()) {
    if (name.size() <= kAssetSuffix.size() || !name.ends_with(kAssetSuffix)) continue;
    const std::string script = name.substr(0, name.size() - kAssetSuffix.size());
    const auto where = core::ScriptFileResolver::NameBundle(script);
    resolver.CacheBundle(where.bundle, bundle);
    std::string stored;
    bool plain = false;
    if (auto asset = bundle->LoadAsset<engine::TextAsset>(where.asset)) {
      stored = asset->bytes();
      plain = !core::SignedBufferDecoder::IsMarked(
          std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(stored.data()), stored.size()));
    }
    try {
      auto text = resolver.LoadFromBundle(script);
      if (text && plain) Check(*text == stored);
    } catch (const core::ScriptDecodeError&) {
      Check(!plain);
    }
  }
  resolver.ReleaseBundles();
  return 0;
}
