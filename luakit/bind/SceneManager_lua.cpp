// Scenes: the Scene value (name, buildIndex, handle), LoadSceneMode, and SceneManager's loads
// by build index or name (at the start of the next frame).
#include "engine/SceneManager.h"
#include "luakit/Binder.h"
#include "luakit/bind/EngineBindings.h"

namespace luakit::bind {

void RegisterSceneManager(ScriptState& state) {
  using namespace engine;
  Class<Scene>(state, "Scene")
      .ReadOnly("name", &Scene::name)
      .ReadOnly("buildIndex", &Scene::buildIndex)
      .ReadOnly("handle", &Scene::handle)
      .Method("IsValid", &Scene::IsValid)
      .ToString([](const Scene& s) { return s.name; });
  Enum<LoadSceneMode>(state, "LoadSceneMode").Value("Single", LoadSceneMode::Single).Value("Additive", LoadSceneMode::Additive);
  Module(state, "SceneManager")
      .Function("LoadScene", [](int index) { SceneManager::LoadScene(index); })
      .Function("LoadScene", [](std::string_view name) { SceneManager::LoadScene(name); })
      .Function("GetActiveScene", &SceneManager::GetActiveScene)
      .ReadOnly("sceneCountInBuildSettings", &SceneManager::sceneCountInBuildSettings);
}

}  // namespace luakit::bind
