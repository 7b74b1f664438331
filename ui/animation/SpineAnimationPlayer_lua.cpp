// SpineAnimationPlayer for scripts: player:Play(track, name, loop) returns the TrackEntry.
#include "luakit/Binder.h"
#include "ui/animation/AnimationLuaClasses.h"
#include "ui/animation/SpineAnimationPlayer.h"

namespace ui {

void RegisterSpineAnimationPlayer(lua_State* L) {
  auto& state = *luakit::ScriptState::Of(L);
  luakit::Class<SpineAnimationPlayer>(state, "SpineAnimationPlayer")
      .Base<engine::Behaviour>()
      .Method("Play", [](SpineAnimationPlayer& p, int track, const std::string& name, bool loop) {
        return p.Play(track, name, loop);
      });
}

}  // namespace ui
