#pragma once
// Registers the audio components by name (AudioSource, AudioListener) with the fields that
// prefabs set: a source's clip (an asset path), loop, volume, mute and spatial blend.
namespace engine {

class TypeRegistry;

void RegisterAudioTypes(TypeRegistry& registry);

}  // namespace engine
