/*
 * Keeps the player's running tweens in one list and moves them on once per frame. A new tween goes
 * through Track to Add, which finds or makes the hidden object and stamps the tween with the
 * current frame; DOTweenComponent::Update then passes delta time and frame number to the manager.
 * The static calls that kill or query go through Existing instead, so they never create the
 * object. The manager skips nested tweens throughout, since a sequence plays those.
 */
#include "engine/tween/DOTween.h"

#include <algorithm>

#include "engine/GameObject.h"
#include "engine/Player.h"
#include "engine/Time.h"

namespace engine::tween {

// ---- the manager ------------------------------------------------------------------------

void TweenManager::Add(const std::shared_ptr<Tween>& tween, int64_t frame) {
  tween->createdFrame_ = frame;
  tweens_.push_back(tween);
}

void TweenManager::Update(double dt, int64_t frame) {
  // A copy: callbacks may make or kill tweens while the frame's tweens move.
  auto current = tweens_;
  // The copy also holds each tween alive through its own callbacks. The frame test keeps a tween
  // made earlier in this same frame still until the next one.
  for (auto& t : current)
    if (t->active_ && !t->nested_ && t->createdFrame_ < frame) t->Advance(dt);
  // Dropping waits until the loop is over. A tween appended to a sequence leaves the list here and
  // lives on through the sequence's children.
  std::erase_if(tweens_, [](const auto& t) { return !t->active_ || t->nested_; });
}

int TweenManager::Kill(const Object* target, bool complete) {
  if (!target) return 0;
  int n = 0;
  // A killed tween stays listed but inactive until the next Update. One that an earlier callback
  // in this loop has already killed is not counted.
  auto current = tweens_;
  for (auto& t : current)
    if (t->active_ && !t->nested_ && t->hasTarget_ && t->target_.get() == target) {
      t->Kill(complete);
      ++n;
    }
  return n;
}

int TweenManager::KillAll(bool complete) {
  int n = 0;
  auto current = tweens_;
  for (auto& t : current)
    if (t->active_ && !t->nested_) {
      t->Kill(complete);
      ++n;
    }
  return n;
}

// A sequence counts as one, and a tween still waiting out its delay counts as playing.
int TweenManager::PlayingCount() const {
  return static_cast<int>(std::count_if(tweens_.begin(), tweens_.end(),
                                        [](const auto& t) { return !t->nested_ && t->IsPlaying(); }));
}

bool TweenManager::IsTweening(const Object* target) const {
  return target && std::any_of(tweens_.begin(), tweens_.end(), [&](const auto& t) {
           return t->active_ && !t->nested_ && t->hasTarget_ && t->target_.get() == target;
         });
}

void DOTweenComponent::Update() { manager.Update(Time::deltaTime(), Time::frameCount()); }

// ---- the library's entry point ----------------------------------------------------------

namespace {
Ref<DOTweenComponent> FindComponent() {
  auto go = Player::Instance().FindGameObject(DOTweenComponent::kObjectName);
  return go ? go->GetComponent<DOTweenComponent>() : Ref<DOTweenComponent>();
}
}  // namespace

// Asks TryInstance first, because FindComponent throws without a player; killing or querying then
// just gives 0 or false.
TweenManager* DOTween::Existing() {
  if (!Player::TryInstance()) return nullptr;
  auto c = FindComponent();
  return c ? &c->manager : nullptr;
}

void DOTween::Add(const std::shared_ptr<Tween>& tween) {
  auto c = FindComponent();  // throws NoPlayerError without a player
  if (!c) {
    auto go = GameObject::New(std::string(DOTweenComponent::kObjectName));
    // The manager is a member of this object's component, so its tweens would go with the object
    // at a scene load.
    Object::DontDestroyOnLoad(go.get());
    c = go->AddComponent<DOTweenComponent>();
  }
  c->manager.Add(tween, Time::frameCount());
}

std::shared_ptr<ValueTweener<float>> DOTween::To(std::function<float()> getter, std::function<void(float)> setter,
                                                 float end, float duration) {
  return Track(std::make_shared<ValueTweener<float>>(std::move(getter), std::move(setter), end, duration, kDefaultEase));
}

std::shared_ptr<ValueTweener<Vector2>> DOTween::To(std::function<Vector2()> getter,
                                                   std::function<void(Vector2)> setter, Vector2 end, float duration) {
  return Track(
      std::make_shared<ValueTweener<Vector2>>(std::move(getter), std::move(setter), end, duration, kDefaultEase));
}

std::shared_ptr<ValueTweener<Vector3>> DOTween::To(std::function<Vector3()> getter,
                                                   std::function<void(Vector3)> setter, Vector3 end, float duration) {
  return Track(
      std::make_shared<ValueTweener<Vector3>>(std::move(getter), std::move(setter), end, duration, kDefaultEase));
}

std::shared_ptr<tween::Sequence> DOTween::Sequence() { return Track(std::make_shared<tween::Sequence>()); }

int DOTween::Kill(const Object* target, bool complete) {
  auto* m = Existing();
  return m ? m->Kill(target, complete) : 0;
}

int DOTween::KillAll(bool complete) {
  auto* m = Existing();
  return m ? m->KillAll(complete) : 0;
}

bool DOTween::IsTweening(const Object* target) {
  auto* m = Existing();
  return m && m->IsTweening(target);
}

int DOTween::TotalPlayingTweens() {
  auto* m = Existing();
  return m ? m->PlayingCount() : 0;
}

}  // namespace engine::tween
