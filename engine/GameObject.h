#pragma once
// Game objects: a named, activatable bag of components with a transform in a hierarchy.
#include <memory>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "engine/Component.h"
#include "engine/Transform.h"

namespace engine {

enum class SendMessageOptions { RequireReceiver, DontRequireReceiver };

class GameObject : public Object {
 public:
  static constexpr std::string_view kTypeName = "GameObject";
  std::string_view TypeName() const override { return kTypeName; }

  // Makes a new active root object in the current player's scene.
  static Ref<GameObject> New(std::string name);
  // The first active object of that name, or null.
  static Ref<GameObject> Find(std::string_view name);

  Ref<Transform> transform() const;

  // Adding a transform kind (RectTransform) replaces the object's transform in place, keeping
  // its parent, children and placement; adding the kind it already has returns that one.
  template <class T, class... Args>
  Ref<T> AddComponent(Args&&... args) {
    auto c = std::make_shared<T>(std::forward<Args>(args)...);
    if constexpr (std::is_base_of_v<Transform, T>) {
      return Ref<T>(std::static_pointer_cast<T>(ReplaceTransform(c)));
    } else {
      Attach(c);
      return Ref<T>(c);
    }
  }
  // By registered type name; null (and an error line) for an unknown name.
  Ref<Component> AddComponent(std::string_view typeName);
  template <class T>
  Ref<T> GetComponent() const {
    for (auto& c : components_)
      if (auto t = std::dynamic_pointer_cast<T>(c); t && !t->IsDestroyed()) return Ref<T>(t);
    return {};
  }
  template <class T>
  std::vector<Ref<T>> GetComponents() const {
    std::vector<Ref<T>> out;
    for (auto& c : components_)
      if (auto t = std::dynamic_pointer_cast<T>(c); t && !t->IsDestroyed()) out.emplace_back(t);
    return out;
  }
  Ref<Component> GetComponent(std::string_view typeName) const;
  template <class T>
  Ref<T> GetComponentInChildren() const;
  const std::vector<std::shared_ptr<Component>>& components() const { return components_; }

  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const;
  void SetActive(bool on);

  // Calls the named message on every component of this object that has it.
  bool SendMessage(std::string_view method, const MessageArg& arg = {},
                   SendMessageOptions options = SendMessageOptions::RequireReceiver);

  int sceneHandle() const { return sceneHandle_; }
  bool keptAcrossLoads() const { return keep_; }

  explicit GameObject(std::string name);

 protected:
  void DestroyNow() override;

 private:
  friend class Player;
  friend class Object;
  friend class Component;
  friend class Transform;
  void Attach(std::shared_ptr<Component> c);
  std::shared_ptr<Transform> ReplaceTransform(std::shared_ptr<Transform> t);
  void RemoveComponent(const Component* c);
  // Sends OnEnable/Awake or OnDisable to this object and its children after an activity change.
  void PropagateActivity(bool nowActive);

  std::vector<std::shared_ptr<Component>> components_;
  bool activeSelf_ = true;
  bool keep_ = false;
  int sceneHandle_ = 0;
  size_t playerSlot_ = SIZE_MAX;  // this object's place in the player's list
};

template <class T>
Ref<T> GameObject::GetComponentInChildren() const {
  if (auto own = GetComponent<T>()) return own;
  auto tr = transform();
  if (!tr) return {};
  for (int i = 0; i < tr->childCount(); ++i)
    if (auto child = tr->GetChild(i))
      if (auto go = child->gameObject())
        if (go->activeInHierarchy())
          if (auto t = go->template GetComponentInChildren<T>()) return t;
  return {};
}

}  // namespace engine
