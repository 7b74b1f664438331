#pragma once
// Scene objects: finding children and siblings, canvases, world corners, dropdown options and the
// drag threshold, as scripts call them through the GameUtility module; and generic component
// helpers for the host's own code.
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>

#include "engine/GameObject.h"
#include "engine/Math.h"
#include "engine/Transform.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/RectTransform.h"

namespace core {

// A sibling was asked of an object that has no parent.
class NoParentError : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};
// The operation needs an event system and none is current.
class NoEventSystemError : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};

class SceneUtility {
 public:
  // A missing transform or object throws engine::MissingReferenceError.
  static engine::Ref<engine::GameObject> FindChild(const engine::Ref<engine::Transform>& transform, std::string_view path);
  static engine::Ref<engine::GameObject> FindChild(const engine::Ref<engine::GameObject>& go, std::string_view path);
  // Throws NoParentError when the transform is a root.
  static engine::Ref<engine::GameObject> FindSibling(const engine::Ref<engine::Transform>& transform, std::string_view path);
  static engine::Ref<engine::GameObject> FindSibling(const engine::Ref<engine::GameObject>& go, std::string_view path);
  // Destroys every child's game object at the end of the frame; a missing transform: nothing.
  static void DestroyChildren(const engine::Ref<engine::Transform>& transform);
  // The object's canvas (a new one sorts on its own) gets the sorting order.
  static void SetCanvasOrder(const engine::Ref<engine::GameObject>& go, int32_t order);
  // Destroys the object's canvas after 0.1 s; nothing without one.
  static void RemoveCanvas(const engine::Ref<engine::GameObject>& go);
  // Fills the corners (4 needed); a missing rect transform leaves them unchanged.
  static void GetWorldCorners(const engine::Ref<engine::RectTransform>& rect, std::span<engine::Vector3> corners);
  // Appends an option; the caption is not refreshed.
  static void AddDropdownOption(const engine::Ref<engine::Dropdown>& dropdown, std::string text);
  static void ClearDropdownOptions(const engine::Ref<engine::Dropdown>& dropdown);
  // Throws NoEventSystemError when no event system is current.
  static void SetDragThreshold(int32_t pixels);

  // Generic component helpers (not for scripts).
  // Destroys every T on the object at the end of the frame, then adds a new T; null for no object.
  template <class T>
  static engine::Ref<T> AddFreshComponent(const engine::Ref<engine::GameObject>& go);
  template <class T>
  static engine::Ref<T> AddFreshComponent(const engine::Ref<engine::Component>& component);
  // The T of the object found at the path; null for a missing object or nothing found.
  template <class T>
  static engine::Ref<T> FindComponent(const engine::Ref<engine::Transform>& transform, std::string_view path);
  template <class T>
  static engine::Ref<T> FindComponent(const engine::Ref<engine::GameObject>& go, std::string_view path);
  // Below a component's transform; a missing component or nothing found throws
  // engine::MissingReferenceError.
  template <class T, class C>
    requires(std::is_base_of_v<engine::Component, C> && !std::is_base_of_v<engine::Transform, C>)
  static engine::Ref<T> FindComponent(const engine::Ref<C>& component, std::string_view path);
};

template <class T>
engine::Ref<T> SceneUtility::AddFreshComponent(const engine::Ref<engine::GameObject>& go) {
  auto owner = go.lock();
  if (!owner) return {};
  for (auto& old : owner->GetComponents<T>())
    if (old) engine::Object::Destroy(old.get());
  return owner->AddComponent<T>();
}

template <class T>
engine::Ref<T> SceneUtility::AddFreshComponent(const engine::Ref<engine::Component>& component) {
  auto c = component.lock();
  return c ? AddFreshComponent<T>(c->gameObject()) : engine::Ref<T>();
}

template <class T>
engine::Ref<T> SceneUtility::FindComponent(const engine::Ref<engine::Transform>& transform, std::string_view path) {
  auto t = transform.lock();
  if (!t) return {};
  auto found = t->Find(path);
  if (!found) return {};
  auto go = found->gameObject().lock();
  return go ? go->template GetComponent<T>() : engine::Ref<T>();
}

template <class T>
engine::Ref<T> SceneUtility::FindComponent(const engine::Ref<engine::GameObject>& go, std::string_view path) {
  auto g = go.lock();
  return g ? FindComponent<T>(g->transform(), path) : engine::Ref<T>();
}

template <class T, class C>
  requires(std::is_base_of_v<engine::Component, C> && !std::is_base_of_v<engine::Transform, C>)
engine::Ref<T> SceneUtility::FindComponent(const engine::Ref<C>& component, std::string_view path) {
  auto found = component->transform()->Find(path);  // throws MissingReferenceError when missing
  return found->gameObject()->template GetComponent<T>();
}

}  // namespace core
