// GameAudio for scripts: GameAudio.Instance, the clip loader, the three preferences read, music
// and effects by name, GameAudio.PlayAtPoint(clip, position) (a Vector3, or x, y, z), and the
// manager's Source.
#include "luakit/Binder.h"
#include "luakit/bind/FieldBindings.h"
#include "ui/audio/AudioLuaClasses.h"
#include "ui/audio/GameAudio.h"
#include "ui/audio/SoundTrigger.h"

namespace ui {

// The two switches and the volume are static in C++ but bound as instance methods: their lambdas
// take a GameAudio and ignore it, so scripts ask the manager object for them. PlayAtPoint stays
// static in both its forms and can be called without a manager.
void RegisterGameAudio(lua_State* L) {
  auto& state = *luakit::ScriptState::Of(L);
  using Clip = std::shared_ptr<engine::AudioClip>;
  luakit::Class<GameAudio>(state, "GameAudio")
      .Base<engine::Behaviour>()
      .StaticReadOnly("Instance", [] { return GameAudio::Instance(); })
      .ReadOnly("Source", &GameAudio::Source)
      .Method("LoadClip", &GameAudio::LoadClip)
      .Method("IsMusicOn", [](const GameAudio&) { return GameAudio::IsMusicOn(); })
      .Method("IsSoundOn", [](const GameAudio&) { return GameAudio::IsSoundOn(); })
      .Method("GetVolume", [](const GameAudio&) { return GameAudio::GetVolume(); })
      .Method("PlayMusic", &GameAudio::PlayMusic)
      .Method("PlayEffect", &GameAudio::PlayEffect)
      .Method("PauseMusic", &GameAudio::PauseMusic)
      .Method("StopMusic", &GameAudio::StopMusic)
      .Method("SetVolume", &GameAudio::SetVolume)
      .Static("PlayAtPoint", [](const Clip& clip, engine::Vector3 at) { GameAudio::PlayAtPoint(clip, at); })
      .Static("PlayAtPoint", [](const Clip& clip, float x, float y, float z) {
        // Three numbers end in the same call as a vector: 1, 2, 3 plays at Vector3{1, 2, 3}.
        GameAudio::PlayAtPoint(clip, engine::Vector3{x, y, z});
      });
}

void RegisterSoundTrigger(lua_State* L) {
  auto& state = *luakit::ScriptState::Of(L);
  // The fields come from the list in SoundTrigger::Fields(), the same one prefabs use, so the
  // names stay alike on both sides. A handler called from a script still obeys its own switch.
  luakit::bind::BindFields(luakit::Class<SoundTrigger>(state, "SoundTrigger").Base<engine::Behaviour>(),
                           SoundTrigger::Fields())
      .Method("HandlerA", &SoundTrigger::HandlerA)
      .Method("HandlerB", &SoundTrigger::HandlerB)
      .Method("HandlerC", &SoundTrigger::HandlerC);
}

}  // namespace ui
