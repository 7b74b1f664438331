/*
 * Enters both audio components in the registry under "Behaviour", then adds the source's
 * serialised fields under the same type name; the listener gets no fields here.
 */
#include "engine/audio/AudioTypes.h"

#include "engine/SerializedField.h"
#include "engine/TypeRegistry.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"

namespace engine {

void RegisterAudioTypes(TypeRegistry& registry) {
  registry.Register<AudioSource>(std::string(AudioSource::kTypeName), "Behaviour");
  registry.Register<AudioListener>(std::string(AudioListener::kTypeName), "Behaviour");
  const std::string source(AudioSource::kTypeName);
  AddFields(registry, source, AudioSource::Fields());
}

}  // namespace engine
