#pragma once
// Components and behaviours: the unit of engine behaviour, with the engine's lifecycle messages
// and messages by name (the engine's send-message and invoke calls find handlers by name).
#include <functional>
#include <map>
#include <string>
#include <variant>

#include "engine/Coroutine.h"
#include "engine/Object.h"

namespace engine {

class GameObject;
class Transform;
class Player;

// The one argument a message by name carries.
using MessageArg = std::variant<std::monostate, bool, double, std::string>;

class Component : public Object {
 public:
  static constexpr std::string_view kTypeName = "Component";
  std::string_view TypeName() const override { return kTypeName; }

  Ref<GameObject> gameObject() const { return gameObject_; }
  // The owning object's transform; null once the owner is gone.
  Ref<Transform> transform() const;

  // Is this component of the registered type `name` or derived from it?
  bool IsOfType(std::string_view name) const;

  // Messages by name. Handlers are registered by the component itself, usually in its constructor.
  using MessageHandler = std::function<void(const MessageArg&)>;
  bool HasMessage(std::string_view name) const;
  // Calls the handler; false when there is none.
  bool ReceiveMessage(std::string_view name, const MessageArg& arg);

 protected:
  Component() : Object("") {}
  void RegisterMessage(std::string name, MessageHandler handler);
  void DestroyNow() override;

 private:
  friend class GameObject;
  friend class Player;
  std::weak_ptr<GameObject> gameObject_;
  std::map<std::string, MessageHandler, std::less<>> messages_;
};

// A component with an enabled switch and the lifecycle messages the player sends.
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
  virtual void FixedUpdate() {}
  virtual void Update() {}
  virtual void LateUpdate() {}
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

 private:
  friend class Player;
  friend class GameObject;
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool startQueued_ = false;
  bool enabledState_ = false;  // OnEnable sent and OnDisable not yet
};

}  // namespace engine
