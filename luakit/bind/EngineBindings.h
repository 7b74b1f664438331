#pragma once
// Registration of the engine classes that scripts use, under the engine's names.
namespace luakit {
class ScriptState;
}

namespace luakit::bind {

// The kit's own base classes, registered by every ScriptState: Object.
void RegisterKitBaseClasses(ScriptState& state);

// Every engine class for scripts (GameObject, Component, Transform, Application, Time,
// PlayerPrefs, Debug, Input, ...). The host calls it once on a new state.
void RegisterEngineClasses(ScriptState& state);

}  // namespace luakit::bind
