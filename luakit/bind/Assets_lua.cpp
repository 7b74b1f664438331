// Prefabs (as their class, for Object.Instantiate), Resources.UnloadUnusedAssets() and the
// stand-in's vibration (Handheld.Vibrate(), Handheld.vibrationCount).
#include "engine/Handheld.h"
#include "engine/assets/Prefab.h"
#include "engine/assets/Resources.h"
#include "luakit/Binder.h"
#include "luakit/bind/EngineBindings.h"

namespace luakit::bind {

void RegisterAssets(ScriptState& state) {
  Class<engine::Prefab>(state, "Prefab").Base<engine::Object>();
  Module(state, "Resources")
      .Function("UnloadUnusedAssets", [] { engine::Resources::UnloadUnusedAssets(); });
  Module(state, "Handheld")
      .Function("Vibrate", [] { engine::Handheld::Vibrate(); })
      .ReadOnly("vibrationCount", [] { return engine::Handheld::vibrationCount(); });
}

}  // namespace luakit::bind
