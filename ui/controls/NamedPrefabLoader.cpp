/*
 * Finds or makes one shared object, trying the scene first, then the copy remembered for the
 * player, then the prefab.
 */
#include "ui/controls/NamedPrefabLoader.h"

#include <string>

#include "engine/Player.h"
#include "engine/assets/Prefab.h"
#include "engine/assets/Resources.h"
#include "ui/settings/UiSettings.h"

namespace ui {

namespace {
// The copy the loaders of a player made (the player's own: gone with it).
struct MadeCopy {
  engine::Ref<engine::GameObject> copy;
};
}  // namespace

engine::Ref<engine::GameObject> NamedPrefabLoader::Load() {
  auto& made = engine::Player::Instance().Extension<MadeCopy>();
  if (auto existing = engine::GameObject::Find(settings::kNamedPrefabObjectName)) return existing;
  // Covers a copy that the search by name did not return, such as one left inactive below.
  if (made.copy) return made.copy;
  auto prefab = engine::Resources::Load<engine::Prefab>(settings::kNamedPrefabResourcePath);
  if (!prefab) return {};
  auto copy = engine::Instantiate(prefab);
  if (!copy) return {};
  copy->SetName(std::string(settings::kNamedPrefabObjectName));
  if (auto go = gameObject().lock(); go && go->name() == settings::kNamedPrefabInactiveOwner) copy->SetActive(false);
  // Recorded only on success, so a load that failed is tried again at the next call.
  made.copy = copy;
  return copy;
}

}  // namespace ui
