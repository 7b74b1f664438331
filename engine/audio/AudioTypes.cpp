/*
 * Describes the audio components to the type registry, so that their settings can be read and
 * written as generic field values. Settings with side effects or limits go through SourceField,
 * which wraps typed accessors in type-checked closures; plain flags are bound straight to their
 * members.
 */
#include "engine/audio/AudioTypes.h"

#include "engine/SerializedField.h"
#include "engine/TypeRegistry.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"

namespace engine {

namespace {
// A field read and written through the source's own setters (which stop or clamp).
ComponentField SourceField(std::string name, FieldKind kind, std::function<FieldValue(const AudioSource&)> get,
                           std::function<void(AudioSource&, const FieldValue&)> set) {
  ComponentField f;
  f.name = std::move(name);
  f.kind = kind;
  // The accessors are captured by value because the closures outlive this call. A component of
  // another type reads as a default FieldValue, and writing to it does nothing.
  f.get = [get](const Component& c) -> FieldValue {
    auto* s = dynamic_cast<const AudioSource*>(&c);
    return s ? get(*s) : FieldValue{};
  };
  f.set = [set](Component& c, const FieldValue& v) {
    if (auto* s = dynamic_cast<AudioSource*>(&c)) set(*s, v);
  };
  return f;
}

std::function<void(AudioSource&, const FieldValue&)> NumberSetter(void (AudioSource::*setter)(float)) {
  return [setter](AudioSource& s, const FieldValue& v) {
    // A value that holds no double is ignored and the old setting stays.
    if (auto* d = std::get_if<double>(&v)) (s.*setter)(static_cast<float>(*d));
  };
}
}  // namespace

void RegisterAudioTypes(TypeRegistry& registry) {
  registry.Register<AudioSource>(std::string(AudioSource::kTypeName), "Behaviour");
  registry.Register<AudioListener>(std::string(AudioListener::kTypeName), "Behaviour");
  const std::string source(AudioSource::kTypeName);
  registry.AddField(source, SourceField(
                                "clip", FieldKind::AssetRef,
                                [](const AudioSource& s) -> FieldValue { return std::static_pointer_cast<Object>(s.clip()); },
                                [](AudioSource& s, const FieldValue& v) {
                                  // Unlike the numbers, a value of the wrong kind is not ignored:
                                  // anything that is not an AudioClip becomes null, which clears
                                  // the clip and stops the main voice if it was playing one.
                                  auto* o = std::get_if<std::shared_ptr<Object>>(&v);
                                  s.SetClip(o ? std::dynamic_pointer_cast<AudioClip>(*o) : nullptr);
                                }));
  registry.AddField(source, SourceField(
                                "volume", FieldKind::Number,
                                [](const AudioSource& s) -> FieldValue { return static_cast<double>(s.volume()); },
                                NumberSetter(&AudioSource::SetVolume)));
  registry.AddField(source, SourceField(
                                "spatialBlend", FieldKind::Number,
                                [](const AudioSource& s) -> FieldValue { return static_cast<double>(s.spatialBlend()); },
                                NumberSetter(&AudioSource::SetSpatialBlend)));
  registry.AddField(source, MakeField("loop", &AudioSource::loop));
  registry.AddField(source, MakeField("mute", &AudioSource::mute));
}

}  // namespace engine
