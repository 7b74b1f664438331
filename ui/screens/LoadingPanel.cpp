#include "ui/screens/LoadingPanel.h"

#include <algorithm>

#include "engine/Debug.h"
#include "engine/Player.h"
#include "ui/settings/UiSettings.h"

namespace ui {

namespace {
struct PanelSlot {
  engine::Ref<LoadingPanel> instance;
};

PanelSlot* Slot() {
  auto* player = engine::Player::TryInstance();
  return player ? &player->Extension<PanelSlot>() : nullptr;
}
}  // namespace

LoadingPanel::LoadingPanel() : sceneNames_(std::begin(settings::kLoadingSceneNames), std::end(settings::kLoadingSceneNames)) {}

engine::Ref<LoadingPanel> LoadingPanel::Instance() {
  PanelSlot* slot = Slot();
  return slot ? slot->instance : engine::Ref<LoadingPanel>();
}

void LoadingPanel::Awake() {
  if (!Root) Root = gameObject();
  PanelSlot* slot = Slot();
  if (!slot) return;
  if (slot->instance) {
    engine::Debug::LogError(settings::kLoadingPanelDuplicate, this);
    if (auto root = Root.lock()) engine::Object::Destroy(root.get());
    return;
  }
  slot->instance = engine::Ref<LoadingPanel>::FromRaw(this);
  if (auto root = Root.lock()) engine::Object::DontDestroyOnLoad(root.get());
  engine::Ref<LoadingPanel> self = slot->instance;
  sceneLoadedToken_ = engine::SceneManager::SubscribeSceneLoaded([self](engine::Scene scene, engine::LoadSceneMode mode) {
    if (auto panel = self.lock()) panel->OnSceneLoaded(scene, mode);
  });
}

void LoadingPanel::OnDestroy() {
  // A destroyed panel hears no more scene loads, and a newer panel keeps the instance.
  if (sceneLoadedToken_ != 0) engine::SceneManager::UnsubscribeSceneLoaded(std::exchange(sceneLoadedToken_, 0));
  if (PanelSlot* slot = Slot(); slot && slot->instance.get() == this) slot->instance = nullptr;
}

void LoadingPanel::OnSceneLoaded(const engine::Scene& scene, engine::LoadSceneMode) {
  if (std::find(sceneNames_.begin(), sceneNames_.end(), scene.name) != sceneNames_.end()) return;
  if (PanelSlot* slot = Slot(); slot && slot->instance.get() == this) slot->instance = nullptr;
  if (auto root = Root.lock()) engine::Object::Destroy(root.get());
}

void LoadingPanel::SetVisible(bool visible) {
  if (auto root = Root.lock()) root->SetActive(visible);
}

void LoadingPanel::SetState(bool active, std::string_view trigger) {
  SetVisible(active);
  auto animator = Animator.lock();
  if (animator && !trigger.empty()) animator->SetTrigger(trigger);
}

}  // namespace ui
