// ScriptHost for scripts: `ScriptHost.Instance` and the members with ':'. Each member checks its
// object and arguments by their place on the stack, texts are strings or numbers, and further
// arguments are ignored; results come back as the script's own values.
#include "core/script/ScriptHost.h"
#include "core/script/ScriptLuaClasses.h"
#include "engine/Behaviour.h"
#include "luakit/Binder.h"
#include "luakit/ScriptArgChecks.h"

namespace core {

void RegisterScriptHost(lua_State* L) {
  using luakit::Rest;
  using luakit::Results;
  using luakit::Text;
  using Host = luakit::Self<ScriptHost>;
  luakit::Class<ScriptHost>(*luakit::ScriptState::Of(L), "ScriptHost")
      .Base<engine::Behaviour>()
      .StaticReadOnly("Instance", &ScriptHost::Instance)
      .Method("RunFile", [](Host host, const Text& file, Rest) { return Results{host->RunFile(file.value)}; })
      .Method("RunChunk", [](Host host, const Text& chunk, Rest) { return Results{host->RunChunk(chunk.value)}; })
      .Method("CallGlobal",
              [](Host host, const Text& name, Rest args) {
                auto results = host->CallGlobal(name.value, args.values());
                return results ? Results{std::move(*results)} : Results{};
              })
      .Method("CreateInstance",
              [](Host host, const Text& className, luakit::ObjectOrNull<engine::GameObject> go, Rest) {
                return Results{host->CreateInstance(className.value, go)};
              })
      .Method("Init", [](Host host, Rest) { host->Init(); })
      // The host's Lua state, as scripts know a state: its main thread.
      .Method("GetState", [](Host host, Rest) { return luakit::MainThreadOf{host->GetState()}; })
      // The scene as the kit hands it to scripts (a Scene value), converted by the kit.
      .Method("OnSceneLoaded",
              [](Host host, luakit::AsIs<engine::Scene> scene, luakit::LuaInteger mode, Rest) {
                host->OnSceneLoaded(scene.value, static_cast<engine::LoadSceneMode>(mode.value));
              })
      .Method("CollectGarbage", [](Host host, Rest) { host->CollectGarbage(); })
      .Method("UnloadScriptBundles", [](Host host, Rest) { host->UnloadScriptBundles(); });
}

}  // namespace core
