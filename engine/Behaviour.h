#pragma once
// Behaviour: a component with an enabled switch and the lifecycle messages the player sends, in
// the engine's order; it runs coroutines and repeating invokes, which end with it.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/Component.h"
#include "engine/Coroutine.h"

namespace engine {

class Behaviour : public Component {
 public:
  static constexpr std::string_view kTypeName = "Behaviour";
  std::string_view TypeName() const override { return kTypeName; }

  bool enabled() const { return enabled_; }
  void SetEnabled(bool on);
  // Enabled and on an object that is active in the hierarchy.
  bool isActiveAndEnabled() const;

  // Lifecycle, in the order the player calls them.
  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  // The default bodies of the three per-frame messages tell the player that this type has none,
  // so that later frames skip it (see Player::ForEachBehaviour).
  virtual void FixedUpdate();
  virtual void Update();
  virtual void LateUpdate();
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  virtual void OnApplicationPause(bool) {}
  virtual void OnApplicationFocus(bool) {}
  virtual void OnApplicationQuit() {}

  bool awoken() const { return awoken_; }
  bool started() const { return started_; }

  // Coroutines and invokes run while the object is active; they end with it.
  CoroutineHandle StartCoroutine(Coroutine routine);
  void StopCoroutine(CoroutineHandle handle);
  void StopAllCoroutines();
  // Calls the message `name` after `delay` seconds (and then every `rate` seconds).
  void Invoke(std::string name, double delay);
  void InvokeRepeating(std::string name, double delay, double rate);
  void CancelInvoke(std::string_view name);
  void CancelInvoke();
  bool IsInvoking(std::string_view name) const;

 protected:
  Behaviour() = default;
  void DestroyNow() override;

  // The per-frame messages, as bits of the player's record of what a behaviour implements.
  enum FrameMessage : uint8_t { kFixedUpdateMessage = 1, kUpdateMessage = 2, kLateUpdateMessage = 4 };
  // This object needs none of `messages` (FrameMessage bits) from now on, though its type may:
  // the frame loop passes it by in those phases.
  void SkipFrameMessages(uint8_t messages);

 private:
  friend class Player;
  friend class GameObject;
  void NoteMessageMissing(FrameMessage message);

  size_t liveSlot_ = SIZE_MAX;  // this behaviour's place in the player's list
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool startQueued_ = false;
  bool enabledState_ = false;  // OnEnable sent and OnDisable not yet
};

}  // namespace engine
