#pragma once
// The game's sound manager: one component with one AudioSource (on the same object) that plays
// the background music, looping, and the sound effects as one-shots over it. Sounds are
// resources under a fixed folder, loaded by name and cached for the life of the component.
// Whether music and effects play, and at which volume, comes from three player preferences that
// scripts write (the keys are in UiSettings.h); the manager only reads them, and only when it
// plays. Scripts reach the newest instance through GameAudio.Instance. Main thread only.
//
// Music is not restarted when the name asked for contains the playing clip's name: with
// "bgm_1" playing, PlayMusic("bgm_10") keeps "bgm_1" on, while PlayMusic("bgm_1") with
// "bgm_10" playing switches. Scripts name their music so that no name contains another.
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>

#include "engine/Behaviour.h"
#include "engine/Math.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"

namespace ui {

class GameAudio : public engine::Behaviour {
 public:
  static constexpr std::string_view kTypeName = "GameAudio";
  std::string_view TypeName() const override { return kTypeName; }

  // The latest instance that woke up; null before the first one and once it is destroyed.
  static engine::Ref<GameAudio> Instance();

  // The cached clip of a resource path, else the resource loaded (and cached when it exists).
  std::shared_ptr<engine::AudioClip> LoadClip(const std::string& path);
  static bool IsMusicOn();
  static bool IsSoundOn();
  static float GetVolume();

  // Loops the music `name` (a sound resource); see the header note on names already playing.
  void PlayMusic(const std::string& name);
  // Plays the effect `name` once over the music, at the volume preference.
  void PlayEffect(const std::string& name);
  void PauseMusic();
  // Stops the source and clears its clip.
  void StopMusic();
  // The source's volume until the next PlayMusic or PlayEffect; the preference stays.
  void SetVolume(float volume);
  // When effects are on: the clip once at a world position, through the engine's PlayClipAtPoint.
  static void PlayAtPoint(const std::shared_ptr<engine::AudioClip>& clip, engine::Vector3 position);

  engine::Ref<engine::AudioSource> Source;
  const std::map<std::string, std::shared_ptr<engine::AudioClip>, std::less<>>& ClipCache() const { return clipCache_; }

  void Awake() override;
  void Start() override;

 private:
  std::map<std::string, std::shared_ptr<engine::AudioClip>, std::less<>> clipCache_;
  std::set<std::string, std::less<>> reportedMissing_;  // a missing sound is logged once
};

}  // namespace ui
