#include "ui/UiTypes.h"

#include "engine/SerializedField.h"
#include "engine/TypeRegistry.h"
#include "ui/GameAudio.h"
#include "ui/SoundTrigger.h"
#include "ui/StartupScreen.h"

namespace ui {

void RegisterUiComponentTypes() {
  auto& registry = engine::TypeRegistry::Instance();
  registry.Register<StartupScreen>("StartupScreen");
  registry.Register<GameAudio>(std::string(GameAudio::kTypeName));
  registry.Register<SoundTrigger>(std::string(SoundTrigger::kTypeName));
  const std::string trigger(SoundTrigger::kTypeName);
  registry.AddField(trigger, engine::MakeField("SoundName", &SoundTrigger::SoundName));
  registry.AddField(trigger, engine::MakeField("TriggerA", &SoundTrigger::TriggerA));
  registry.AddField(trigger, engine::MakeField("TriggerB", &SoundTrigger::TriggerB));
  registry.AddField(trigger, engine::MakeField("TriggerC", &SoundTrigger::TriggerC));
  RegisterSmallComponentTypes(registry);
}

}  // namespace ui
