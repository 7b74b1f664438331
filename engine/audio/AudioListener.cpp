#include "engine/audio/AudioListener.h"

#include "engine/Player.h"
#include "engine/audio/AudioMixer.h"

namespace engine {

float AudioListener::volume() { return Player::Instance().audio().masterVolume(); }

void AudioListener::SetVolume(float volume) { Player::Instance().audio().SetMasterVolume(volume); }

void AudioListener::OnEnable() {
  if (auto* player = Player::TryInstance())
    player->audio().AddListener(std::static_pointer_cast<AudioListener>(shared_from_this()));
}

}  // namespace engine
