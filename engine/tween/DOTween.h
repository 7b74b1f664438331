#pragma once
// DOTween, the tween library's entry point: generic tweens over a getter and a setter, new
// sequences, and killing tweens by target or all at once. Its tweens run on game time: the
// library keeps a manager on a hidden object of its own ("[DOTween]", kept across scene loads,
// made with the first tween of a player) whose frame update advances every tween by
// Time.deltaTime, so a paused game (time scale 0) holds its tweens too.
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/Behaviour.h"
#include "engine/tween/Tween.h"
#include "engine/tween/Tweeners.h"

namespace engine::tween {

// The tweens of one player, advanced in frame order.
class TweenManager {
 public:
  // Takes a new tween; it first moves in the frame after `frame`.
  void Add(const std::shared_ptr<Tween>& tween, int64_t frame);
  // Moves every tween made before `frame` on by dt seconds; ended tweens are dropped.
  void Update(double dt, int64_t frame);
  int Kill(const Object* target, bool complete);
  int KillAll(bool complete);
  int PlayingCount() const;
  bool IsTweening(const Object* target) const;

 private:
  std::vector<std::shared_ptr<Tween>> tweens_;
};

// The hidden behaviour that carries the manager.
class DOTweenComponent : public Behaviour {
 public:
  static constexpr std::string_view kTypeName = "DOTweenComponent";
  static constexpr std::string_view kObjectName = "[DOTween]";
  std::string_view TypeName() const override { return kTypeName; }
  void Update() override;
  TweenManager manager;
};

class DOTween {
 public:
  // The library's default ease for tweeners (sequences play linearly).
  static constexpr Ease kDefaultEase = Ease::OutQuad;

  // A tween of any value through its getter and setter.
  static std::shared_ptr<ValueTweener<float>> To(std::function<float()> getter, std::function<void(float)> setter,
                                                 float end, float duration);
  static std::shared_ptr<ValueTweener<Vector2>> To(std::function<Vector2()> getter,
                                                   std::function<void(Vector2)> setter, Vector2 end, float duration);
  static std::shared_ptr<ValueTweener<Vector3>> To(std::function<Vector3()> getter,
                                                   std::function<void(Vector3)> setter, Vector3 end, float duration);
  static std::shared_ptr<tween::Sequence> Sequence();

  // Kills the tweens of that target (completing them first when asked); the number killed.
  static int Kill(const Object* target, bool complete = false);
  static int KillAll(bool complete = false);
  static bool IsTweening(const Object* target);
  static int TotalPlayingTweens();

  // Hands a new tween to the current player's manager (made on first use) and returns it.
  template <class T>
  static std::shared_ptr<T> Track(std::shared_ptr<T> tween) {
    Add(tween);
    return tween;
  }

 private:
  static void Add(const std::shared_ptr<Tween>& tween);
  // The current player's manager; null when it has none yet.
  static TweenManager* Existing();
};

}  // namespace engine::tween
