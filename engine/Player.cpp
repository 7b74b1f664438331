// The player itself: construction and teardown, the current player, and the objects it owns.
// The rest of the player is split by concern, in the header's order: PlayerLifecycle.cpp,
// PlayerFrameLoop.cpp, PlayerDestroyQueue.cpp, PlayerCoroutines.cpp, PlayerInvokes.cpp.
#include "engine/Player.h"

#include <atomic>

#include "engine/Debug.h"
#include "engine/PlayerInternals.h"
#include "engine/Transform.h"
#include "engine/audio/AudioMixer.h"

namespace engine {

namespace {
std::atomic<Player*> g_current{nullptr};
}  // namespace

void ReportMessageException(const std::exception& e, const Object* context) { Debug::LogException(e, context); }

// --- construction and the current player ---------------------------------------------

Player::Player(PlayerConfig config) : config_(std::move(config)) {
  if (config_.manualClock)
    clock_ = std::make_unique<ManualClock>();
  else
    clock_ = std::make_unique<RealClock>();
  audio_ = std::make_unique<AudioMixer>();
  if (!app_.persistentDataPath.empty())
    prefs_ = PrefsStore(std::filesystem::path(app_.persistentDataPath) / "PlayerPrefs.txt");
  previous_ = g_current.exchange(this);
}

Player::~Player() {
  Shutdown();
  for (auto& r : routines_) r->DestroyFrame();
  routines_.clear();
  Player* self = this;
  g_current.compare_exchange_strong(self, previous_);
}

Player* Player::TryInstance() { return g_current.load(); }

Player& Player::Instance() {
  Player* p = g_current.load();
  if (!p) throw NoPlayerError();
  return *p;
}

// --- objects -------------------------------------------------------------------------

Ref<GameObject> Player::CreateGameObject(std::string name) {
  auto go = std::make_shared<GameObject>(std::move(name));
  go->sceneHandle_ = scenes_.active.handle;
  go->playerSlot_ = objects_.size();
  objects_.push_back(go);
  go->Attach(std::make_shared<Transform>());
  return Ref<GameObject>(go);
}

Ref<GameObject> Player::FindGameObject(std::string_view name) const {
  for (auto& go : objects_)
    if (go && !go->IsDestroyed() && go->name() == name && go->activeInHierarchy()) return Ref<GameObject>(go);
  return {};
}

void Player::DetachGameObject(const GameObject* go) {
  const size_t slot = go->playerSlot_;
  if (slot >= objects_.size() || objects_[slot].get() != go) return;  // another player's
  const_cast<GameObject*>(go)->playerSlot_ = SIZE_MAX;
  objects_[slot].reset();  // the destroying caller still holds the object
  if (++releasedObjects_ > objects_.size() / 2) CompactObjects();
}

void Player::CompactObjects() {
  std::erase_if(objects_, [](const auto& go) { return !go; });
  for (size_t i = 0; i < objects_.size(); ++i) objects_[i]->playerSlot_ = i;
  releasedObjects_ = 0;
}

std::vector<Ref<GameObject>> Player::RootObjects(int sceneHandle) const {
  std::vector<Ref<GameObject>> roots;
  for (auto& go : objects_)
    if (go && go->sceneHandle_ == sceneHandle && !go->IsDestroyed() && (!go->transform() || !go->transform()->parent()))
      roots.emplace_back(go);
  return roots;
}

std::vector<Ref<GameObject>> Player::AllRootObjects() const {
  std::vector<Ref<GameObject>> roots;
  for (auto& go : objects_)
    if (go && !go->IsDestroyed() && (!go->transform() || !go->transform()->parent())) roots.emplace_back(go);
  return roots;
}

}  // namespace engine
