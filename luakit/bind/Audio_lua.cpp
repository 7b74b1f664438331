// Sound for scripts: AudioClip (length, samples, channels, frequency), the AudioSource component
// (clip, volume, loop, mute, spatialBlend, isPlaying, time; Play, Stop, Pause, UnPause,
// PlayOneShot(clip[, volumeScale]), AudioSource.PlayClipAtPoint(clip, position[, volume])) and
// AudioListener (the component; AudioListener.volume, the master volume).
#include <optional>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "luakit/Binder.h"
#include "luakit/bind/EngineBindings.h"
#include "luakit/bind/FieldBindings.h"

namespace luakit::bind {

void RegisterAudio(ScriptState& state) {
  using namespace engine;
  using Clip = std::shared_ptr<AudioClip>;
  Class<AudioClip>(state, "AudioClip")
      .Base<Object>()
      .ReadOnly("length", &AudioClip::length)
      .ReadOnly("samples", &AudioClip::samples)
      .ReadOnly("channels", &AudioClip::channels)
      .ReadOnly("frequency", &AudioClip::frequency);
  BindFields(Class<AudioSource>(state, "AudioSource").Base<Behaviour>(), AudioSource::Fields())
      .ReadOnly("isPlaying", &AudioSource::isPlaying)
      .ReadOnly("time", &AudioSource::time)
      .Method("Play", &AudioSource::Play)
      .Method("Stop", &AudioSource::Stop)
      .Method("Pause", &AudioSource::Pause)
      .Method("UnPause", &AudioSource::UnPause)
      .Method("PlayOneShot", [](AudioSource& s, const Clip& clip, std::optional<float> volumeScale) {
        s.PlayOneShot(clip, volumeScale.value_or(1.0f));
      })
      .Static("PlayClipAtPoint", [](const Clip& clip, Vector3 position, std::optional<float> volume) {
        AudioSource::PlayClipAtPoint(clip, position, volume.value_or(1.0f));
      });
  Class<AudioListener>(state, "AudioListener")
      .Base<Behaviour>()
      .StaticProperty("volume", &AudioListener::volume, &AudioListener::SetVolume);
}

}  // namespace luakit::bind
