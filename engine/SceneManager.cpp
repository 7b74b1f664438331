#include "engine/SceneManager.h"

#include "engine/Player.h"

namespace engine {

int SceneList::Register(std::string name, Builder builder) {
  scenes_.push_back({std::move(name), std::move(builder)});
  return count() - 1;
}

int SceneList::IndexOf(std::string_view name) const {
  for (int i = 0; i < count(); ++i)
    if (scenes_[i].name == name) return i;
  return -1;
}

void SceneList::RequestLoad(int buildIndex) {
  if (buildIndex < 0 || buildIndex >= count())
    throw SceneNotFoundError("Scene with build index " + std::to_string(buildIndex) +
                             " couldn't be loaded because it is not in the scene list");
  pending_ = buildIndex;
}

void SceneManager::LoadScene(int buildIndex) { Player::Instance().scenes().RequestLoad(buildIndex); }

void SceneManager::LoadScene(std::string_view name) {
  auto& scenes = Player::Instance().scenes();
  int index = scenes.IndexOf(name);
  if (index < 0)
    throw SceneNotFoundError("Scene '" + std::string(name) + "' couldn't be loaded because it is not in the scene list");
  scenes.RequestLoad(index);
}

Scene SceneManager::GetActiveScene() { return Player::Instance().scenes().active; }
int SceneManager::sceneCountInBuildSettings() { return Player::Instance().scenes().count(); }
int SceneManager::SubscribeSceneLoaded(std::function<void(Scene, LoadSceneMode)> handler) {
  return Player::Instance().scenes().sceneLoaded.Subscribe(std::move(handler));
}
void SceneManager::UnsubscribeSceneLoaded(int token) {
  if (auto* p = Player::TryInstance()) p->scenes().sceneLoaded.Unsubscribe(token);
}

}  // namespace engine
