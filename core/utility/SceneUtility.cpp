// Scene objects: children and siblings, canvases, corners, dropdown options, the drag threshold.
#include "core/utility/SceneUtility.h"

#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystemBehaviour.h"

namespace core {

using engine::Ref;

Ref<engine::GameObject> SceneUtility::FindChild(const Ref<engine::Transform>& transform, std::string_view path) {
  auto found = transform->Find(path);
  return found ? found->gameObject() : Ref<engine::GameObject>();
}

Ref<engine::GameObject> SceneUtility::FindChild(const Ref<engine::GameObject>& go, std::string_view path) {
  return FindChild(go->transform(), path);
}

Ref<engine::GameObject> SceneUtility::FindSibling(const Ref<engine::Transform>& transform, std::string_view path) {
  auto parent = transform->parent();
  if (!parent) throw NoParentError("'" + transform->name() + "' has no parent to find a sibling under");
  return FindChild(parent, path);
}

Ref<engine::GameObject> SceneUtility::FindSibling(const Ref<engine::GameObject>& go, std::string_view path) {
  return FindSibling(go->transform(), path);
}

void SceneUtility::DestroyChildren(const Ref<engine::Transform>& transform) {
  auto t = transform.lock();
  if (!t) return;
  for (int i = t->childCount() - 1; i >= 0; --i)
    if (auto child = t->GetChild(i))
      if (auto go = child->gameObject()) engine::Object::Destroy(go.get());
}

void SceneUtility::SetCanvasOrder(const Ref<engine::GameObject>& go, int32_t order) {
  auto canvas = go->GetComponent<engine::Canvas>();
  if (!canvas) {
    canvas = go->AddComponent<engine::Canvas>();
    canvas->overrideSorting = true;
  }
  canvas->sortingOrder = order;
}

void SceneUtility::RemoveCanvas(const Ref<engine::GameObject>& go) {
  if (auto canvas = go->GetComponent<engine::Canvas>()) engine::Object::Destroy(canvas.get(), 0.1);
}

void SceneUtility::GetWorldCorners(const Ref<engine::RectTransform>& rect, std::span<engine::Vector3> corners) {
  if (auto r = rect.lock()) r->GetWorldCorners(corners);
}

void SceneUtility::AddDropdownOption(const Ref<engine::Dropdown>& dropdown, std::string text) {
  dropdown->options.push_back({std::move(text)});
}

void SceneUtility::ClearDropdownOptions(const Ref<engine::Dropdown>& dropdown) { dropdown->ClearOptions(); }

void SceneUtility::SetDragThreshold(int32_t pixels) {
  auto current = engine::EventSystemBehaviour::current();
  if (!current) throw NoEventSystemError("no event system is current to set the drag threshold on");
  current->pixelDragThreshold = pixels;
}

}  // namespace core
