// SpineAnimationPlayer for scripts: its prefab fields (Skeleton, AnimationName, Loop) and
// player:Play(track, name, loop), which returns the TrackEntry.
#include "luakit/Binder.h"
#include "luakit/bind/FieldBindings.h"
#include "ui/animation/AnimationLuaClasses.h"
#include "ui/animation/SpineAnimationPlayer.h"

namespace ui {

void RegisterSpineAnimationPlayer(lua_State* L) {
  auto& state = *luakit::ScriptState::Of(L);
  luakit::bind::BindFields(luakit::Class<SpineAnimationPlayer>(state, "SpineAnimationPlayer").Base<engine::Behaviour>(),
                           SpineAnimationPlayer::Fields())
      .Method("Play", [](SpineAnimationPlayer& p, int track, const std::string& name, bool loop) {
        return p.Play(track, name, loop);
      });
}

}  // namespace ui
