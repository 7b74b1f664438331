#pragma once
// Component: the unit of engine behaviour on a game object, with messages by name (the engine's
// send-message and invoke calls find handlers by name). Behaviour, the component with an enabled
// switch and the lifecycle messages, is in a file of its own.
#include <functional>
#include <map>
#include <string>
#include <variant>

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
  // Its game object's current name (the name it had when attached once the object is gone);
  // setting it renames the game object.
  const std::string& name() const override;
  void SetName(std::string name) override;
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

}  // namespace engine
