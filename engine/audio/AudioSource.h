#pragma once
// A component that plays sound: its clip (Play, Pause, Stop; looping or once) and any number of
// one-shots over it (PlayOneShot), each at the source's volume. The player's mixer pulls the
// sound of every playing source once a frame, on frame time, so a manual clock gives the same
// samples on every run. Main thread only.
//
// Engine rules kept here: giving the source another clip stops the clip that was playing; Stop
// also ends the one-shots; disabling the source (or deactivating its object) stops it; a source
// that is not active and enabled does not start. One choice of our own: Pause holds what is
// sounding at that moment, and a one-shot started afterwards still plays.
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "engine/Behaviour.h"
#include "engine/FieldList.h"
#include "engine/Math.h"
#include "engine/audio/AudioClip.h"

namespace engine {

class AudioSource : public Behaviour {
 public:
  static constexpr std::string_view kTypeName = "AudioSource";
  std::string_view TypeName() const override { return kTypeName; }
  // The temporary object PlayClipAtPoint makes.
  static constexpr std::string_view kOneShotObjectName = "One shot audio";
  static constexpr std::string_view kDisabledWarning = "Can not play a disabled audio source";

  const std::shared_ptr<AudioClip>& clip() const { return clip_; }
  void SetClip(std::shared_ptr<AudioClip> clip);
  float volume() const { return volume_; }
  void SetVolume(float volume);  // 0..1
  // 0: heard the same everywhere; 1: fades with the distance to the listener.
  float spatialBlend() const { return spatialBlend_; }
  void SetSpatialBlend(float blend);  // 0..1
  bool loop = false;
  bool mute = false;  // silent, but playing on
  // Serialised: what prefabs set and scripts read and write by these names.
  static constexpr auto Fields() {
    using namespace fields;
    return List(Field("clip", &AudioSource::clip, &AudioSource::SetClip),
                Field("volume", &AudioSource::volume, &AudioSource::SetVolume),
                Field("spatialBlend", &AudioSource::spatialBlend, &AudioSource::SetSpatialBlend),
                Field("loop", &AudioSource::loop), Field("mute", &AudioSource::mute));
  }
  float minDistance = 1;
  float maxDistance = 500;

  // The clip, or a one-shot, is sounding (not paused, not ended).
  bool isPlaying() const;
  // Seconds into the clip that Play started; 0 when it is not playing.
  float time() const;

  // Plays the clip from its start (again, when it was playing); no clip: nothing.
  void Play();
  void Stop();
  void Pause();
  void UnPause();
  // The clip once over whatever plays, at volume * volumeScale; a null clip plays nothing.
  void PlayOneShot(const std::shared_ptr<AudioClip>& clip, float volumeScale = 1.0f);
  // Plays the clip once at a world position on an object of its own, which is destroyed once
  // the clip has ended.
  static void PlayClipAtPoint(const std::shared_ptr<AudioClip>& clip, Vector3 position, float volume = 1.0f);

  void OnDisable() override;

  // The mixer's call: adds this source's sound for mix.size() / 2 stereo frames at `rate` into
  // `mix`, heard from `listener` at the master volume `masterVolume`, and moves playback on.
  void MixInto(std::span<float> mix, int rate, Vector3 listener, float masterVolume);
  // Nothing is left to play (the mixer then lets go of the source).
  bool idle() const { return !main_ && oneShots_.empty(); }

 private:
  struct Voice {
    std::shared_ptr<AudioClip> clip;
    double position = 0;  // in the clip's sample frames
    float volumeScale = 1;
    bool paused = false;
  };
  bool CanStart();
  // false once the voice has ended
  bool MixVoice(Voice& voice, bool looping, std::span<float> mix, int rate, float gain);

  std::shared_ptr<AudioClip> clip_;
  float volume_ = 1;
  float spatialBlend_ = 0;
  std::optional<Voice> main_;
  std::vector<Voice> oneShots_;
};

}  // namespace engine
