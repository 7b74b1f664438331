#include "luakit/bind/EngineBindings.h"

namespace luakit::bind {

void RegisterEngineClasses(ScriptState& state) {
  RegisterObject(state);
  RegisterVector(state);
  RegisterComponent(state);
  RegisterTransform(state);
  RegisterGameObject(state);
  RegisterApplication(state);
  RegisterTime(state);
  RegisterPlayerPrefs(state);
  RegisterDebug(state);
  RegisterInput(state);
  RegisterSceneManager(state);
  RegisterEventSystem(state);
  RegisterUi(state);
  RegisterUiLayout(state);
  RegisterScrollRect(state);
  RegisterSelectables(state);
  RegisterAssets(state);
  RegisterUiGraphics(state);
  RegisterAudio(state);
  RegisterAnimation(state);
  RegisterTween(state);
}

}  // namespace luakit::bind
