/*
 * Plays music and effects through one AudioSource, which Awake and Start look up on the
 * component's own object. PlayMusic and PlayEffect read the preferences, turn a name into a
 * resource path and get the clip from LoadClip, which keeps what it finds. The source is locked
 * anew in each call that uses it, and without one the call does nothing. PlayAtPoint needs neither
 * the source nor an instance.
 */
#include "ui/audio/GameAudio.h"

#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/PlayerPrefs.h"
#include "engine/assets/Resources.h"
#include "ui/settings/UiSettings.h"

namespace ui {

namespace {
engine::Ref<GameAudio>& InstanceSlot() {
  static engine::Ref<GameAudio> instance;
  return instance;
}

std::string SoundPath(std::string_view name) { return std::string(settings::kSoundResourcePrefix) + std::string(name); }
}  // namespace

engine::Ref<GameAudio> GameAudio::Instance() { return InstanceSlot(); }

void GameAudio::Awake() {
  // A second manager is reported but still takes the slot below, so later Instance() calls reach
  // the newcomer.
  if (InstanceSlot()) engine::Debug::LogError(settings::kGameAudioDuplicate, this);
  InstanceSlot() = engine::Ref<GameAudio>::FromRaw(this);
  // Taken now as well as at Start, so that a script run in the frame the manager is added (the
  // main script, right after the managers) can already play.
  if (auto go = gameObject()) Source = go->GetComponent<engine::AudioSource>();
}

void GameAudio::Start() {
  auto go = gameObject();
  Source = go ? go->GetComponent<engine::AudioSource>() : engine::Ref<engine::AudioSource>();
}

// --- clips and preferences ---------------------------------------------------------------

std::shared_ptr<engine::AudioClip> GameAudio::LoadClip(const std::string& path) {
  if (auto it = clipCache_.find(path); it != clipCache_.end()) return it->second;
  auto clip = engine::Resources::Load<engine::AudioClip>(path);
  // Only clips that were found are cached: a missing path is looked up again at each call, while
  // insert().second lets its warning through just the first time.
  if (clip) {
    clipCache_.emplace(path, clip);
  } else if (reportedMissing_.insert(path).second) {
    engine::Debug::LogWarning(std::string(settings::kMissingSound) + path, this);
  }
  return clip;
}

// A key never written counts as on; a stored value other than 1, such as 0 or 2, counts as off.
bool GameAudio::IsMusicOn() { return engine::PlayerPrefs::GetInt(std::string(settings::kMusicSwitchKey), 1) == 1; }

bool GameAudio::IsSoundOn() { return engine::PlayerPrefs::GetInt(std::string(settings::kEffectsSwitchKey), 1) == 1; }

float GameAudio::GetVolume() { return engine::PlayerPrefs::GetFloat(std::string(settings::kVolumeKey), 1.0f); }

// --- playing -----------------------------------------------------------------------------

void GameAudio::PlayMusic(const std::string& name) {
  auto source = Source.lock();
  if (!source) return;
  const bool on = IsMusicOn();
  // The music asked for is taken as playing when its name contains the clip's name.
  if (const auto& current = source->clip(); current && name.find(current->name()) != std::string::npos) {
    // Turning the preference off stops nothing by itself: the next PlayMusic, even for the music
    // already playing, does it here.
    if (!on) {
      source->Stop();
      source->SetClip(nullptr);
    }
    return;
  }
  if (!on) {
    source->Stop();
    source->SetClip(nullptr);
    return;
  }
  source->loop = true;
  source->SetClip(LoadClip(SoundPath(name)));
  source->SetVolume(GetVolume());
  source->Play();
}

void GameAudio::PlayEffect(const std::string& name) {
  auto source = Source.lock();
  if (!source || !IsSoundOn()) return;
  // Music and effects share this source, so the volume of the music playing changes here too,
  // replacing one given to SetVolume.
  source->SetVolume(GetVolume());
  source->PlayOneShot(LoadClip(SoundPath(name)), 1.0f);
}

void GameAudio::PauseMusic() {
  if (auto source = Source.lock()) source->Pause();
}

void GameAudio::StopMusic() {
  if (auto source = Source.lock()) {
    source->Stop();
    source->SetClip(nullptr);
  }
}

void GameAudio::SetVolume(float volume) {
  if (auto source = Source.lock()) source->SetVolume(volume);
}

void GameAudio::PlayAtPoint(const std::shared_ptr<engine::AudioClip>& clip, engine::Vector3 position) {
  if (IsSoundOn()) engine::AudioSource::PlayClipAtPoint(clip, position);
}

}  // namespace ui
