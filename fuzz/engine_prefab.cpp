// The prefab reader on any bytes: a prefab, or PrefabFormatError (and for unknown types and
// fields error lines), never a crash or a hang. What it reads is instantiated and destroyed again,
// and the packer's reference scan reads the same bytes.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "engine/Behaviour.h"
#include "engine/Debug.h"
#include "engine/Player.h"
#include "engine/SerializedField.h"
#include "engine/assets/Prefab.h"

namespace {

class Fuzzed : public engine::Behaviour {
 public:
  static constexpr std::string_view kTypeName = "Fuzzed";
  std::string_view TypeName() const override { return kTypeName; }
  bool flag = false;
  int number = 0;
  std::string text;
  engine::Ref<engine::GameObject> object;
  engine::Ref<engine::Component> component;
  std::shared_ptr<engine::Sprite> sprite;
};

class QuietLog : public engine::ILogHandler {
 public:
  void LogMessage(engine::LogType, std::string_view, const engine::Object*) override {}
  void LogException(const std::exception&, const engine::Object*) override {}
};

engine::Player& Setup() {
  static engine::Player* player = [] {
    engine::Debug::SetLogHandler(std::make_shared<QuietLog>());
    auto& r = engine::TypeRegistry::Instance();
    r.Register<Fuzzed>(std::string(Fuzzed::kTypeName));
    r.AddField(Fuzzed::kTypeName, engine::MakeField("flag", &Fuzzed::flag));
    r.AddField(Fuzzed::kTypeName, engine::MakeField("number", &Fuzzed::number));
    r.AddField(Fuzzed::kTypeName, engine::MakeField("text", &Fuzzed::text));
    r.AddField(Fuzzed::kTypeName, engine::MakeField("object", &Fuzzed::object));
    r.AddField(Fuzzed::kTypeName, engine::MakeField("component", &Fuzzed::component));
    r.AddField(Fuzzed::kTypeName, engine::MakeField("sprite", &Fuzzed::sprite));
    return new engine::Player();
  }();
  return *player;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Setup();
  std::string_view text(reinterpret_cast<const char*>(data), size);
  try {
    engine::Prefab::ReferencedAssets(text);
  } catch (const engine::PrefabFormatError&) {
  }
  std::shared_ptr<engine::Prefab> prefab;
  try {
    prefab = engine::Prefab::Parse(text, "fuzzed");
  } catch (const engine::PrefabFormatError&) {
    return 0;
  }
  auto go = engine::Instantiate(prefab);
  engine::Object::DestroyImmediate(go.get());
  return 0;
}
