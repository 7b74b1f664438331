#pragma once
// Registration of the engine classes that scripts use, under the engine's names. Each class's
// binding is a file of its own here (GameObject_lua.cpp, ...); RegisterEngineClasses is the list.
namespace luakit {
class ScriptState;
}

namespace luakit::bind {

// Every engine class for scripts, in base-first order. Every ScriptState runs it when made;
// running it again only reopens the classes.
void RegisterEngineClasses(ScriptState& state);

void RegisterObject(ScriptState& state);
void RegisterVector(ScriptState& state);
void RegisterComponent(ScriptState& state);
void RegisterTransform(ScriptState& state);
void RegisterGameObject(ScriptState& state);
void RegisterApplication(ScriptState& state);
void RegisterTime(ScriptState& state);
void RegisterPlayerPrefs(ScriptState& state);
void RegisterDebug(ScriptState& state);
void RegisterInput(ScriptState& state);
void RegisterSceneManager(ScriptState& state);
void RegisterEventSystem(ScriptState& state);
void RegisterUi(ScriptState& state);
void RegisterUiLayout(ScriptState& state);
void RegisterScrollRect(ScriptState& state);
void RegisterSelectables(ScriptState& state);
void RegisterAssets(ScriptState& state);
void RegisterUiGraphics(ScriptState& state);
void RegisterAudio(ScriptState& state);
void RegisterAnimation(ScriptState& state);
// The tween library; after Transform, Ui and Assets, whose classes it extends.
void RegisterTween(ScriptState& state);

}  // namespace luakit::bind
