/*
 * Passes each handler's switch to PlayIf, which looks up the GameAudio instance at every play and
 * leaves the effects preference to PlayEffect.
 */
#include "ui/audio/SoundTrigger.h"

#include "engine/Debug.h"
#include "ui/audio/GameAudio.h"

namespace ui {

void SoundTrigger::HandlerA() { PlayIf(TriggerA); }
void SoundTrigger::HandlerB() { PlayIf(TriggerB); }
void SoundTrigger::HandlerC() { PlayIf(TriggerC); }

void SoundTrigger::PlayIf(bool flag) {
  if (!flag || SoundName.empty()) return;
  auto audio = GameAudio::Instance();
  if (!audio) {
    engine::Debug::LogError(std::string(settings::kSoundTriggerNoAudio) + SoundName, this);
    return;
  }
  audio->PlayEffect(SoundName);
}

}  // namespace ui
