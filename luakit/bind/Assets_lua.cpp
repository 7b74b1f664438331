// Pictures for scripts: Texture2D (width, height) and Sprite (texture, pivot, pixelsPerUnit); the
// UI Image component is in UiGraphics_lua.cpp.
#include "engine/assets/Sprite.h"
#include "engine/assets/Texture2D.h"
// Prefabs (as their class, for Object.Instantiate), Resources.UnloadUnusedAssets() and the
// stand-in's vibration (Handheld.Vibrate(), Handheld.vibrationCount).
#include "engine/Handheld.h"
#include "engine/assets/Prefab.h"
#include "engine/assets/Resources.h"
#include "luakit/Binder.h"
#include "luakit/bind/EngineBindings.h"

namespace luakit::bind {

void RegisterAssets(ScriptState& state) {
  using namespace engine;
  Class<Texture2D>(state, "Texture2D")
      .Base<Object>()
      .ReadOnly("width", &Texture2D::width)
      .ReadOnly("height", &Texture2D::height);
  Class<Sprite>(state, "Sprite")
      .Base<Object>()
      .ReadOnly("texture", &Sprite::texture)
      .ReadOnly("pivot", &Sprite::pivot)
      .ReadOnly("pixelsPerUnit", &Sprite::pixelsPerUnit);
  Class<engine::Prefab>(state, "Prefab").Base<engine::Object>();
  Module(state, "Resources")
      .Function("UnloadUnusedAssets", [] { engine::Resources::UnloadUnusedAssets(); });
  Module(state, "Handheld")
      .Function("Vibrate", [] { engine::Handheld::Vibrate(); })
      .ReadOnly("vibrationCount", [] { return engine::Handheld::vibrationCount(); });
}

}  // namespace luakit::bind
