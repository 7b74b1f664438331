#include "engine/ui/Canvas.h"

#include <algorithm>

#include "engine/GameObject.h"
#include "engine/Player.h"
#include "engine/ui/CanvasUpdate.h"

namespace engine {

namespace {
struct EnabledCanvases {
  std::vector<std::weak_ptr<Canvas>> list;
};
}  // namespace

void Canvas::Awake() {
  if (auto go = gameObject().lock()) go->AddComponent<RectTransform>();
  CanvasUpdate::EnsureInstalled(Player::Instance());
}

void Canvas::OnEnable() {
  auto& list = Player::Instance().Extension<EnabledCanvases>().list;
  list.push_back(std::static_pointer_cast<Canvas>(shared_from_this()));
}

void Canvas::OnDisable() {
  auto& list = Player::Instance().Extension<EnabledCanvases>().list;
  std::erase_if(list, [this](const auto& w) {
    auto c = w.lock();
    return !c || c.get() == this;
  });
}

std::vector<Ref<Canvas>> Canvas::AllEnabled() {
  std::vector<Ref<Canvas>> out;
  auto* player = Player::TryInstance();
  if (!player) return out;
  for (auto& w : player->Extension<EnabledCanvases>().list)
    if (auto c = w.lock(); c && !c->IsDestroyed()) out.emplace_back(c);
  return out;
}

Ref<RectTransform> Canvas::rectTransform() const { return RefCast<RectTransform>(transform()); }

bool Canvas::isRootCanvas() const {
  auto t = transform();
  for (auto p = t ? t->parent() : Ref<Transform>(); p; p = p->parent())
    if (auto go = p->gameObject())
      if (auto c = go->GetComponent<Canvas>(); c && c->enabled()) return false;
  return true;
}

Ref<Canvas> Canvas::rootCanvas() const {
  auto self = Ref<Canvas>(std::static_pointer_cast<Canvas>(std::const_pointer_cast<Object>(shared_from_this())));
  Ref<Canvas> root = self;
  auto t = transform();
  for (auto p = t ? t->parent() : Ref<Transform>(); p; p = p->parent())
    if (auto go = p->gameObject())
      if (auto c = go->GetComponent<Canvas>(); c && c->enabled()) root = c;
  return root;
}

int Canvas::renderOrder() const {
  if (overrideSorting || isRootCanvas()) return sortingOrder;
  return rootCanvas()->sortingOrder;
}

void Canvas::FitToScreen(int screenWidth, int screenHeight) {
  auto rt = rectTransform();
  if (!rt || renderMode != RenderMode::ScreenSpaceOverlay || !isRootCanvas()) return;
  rt->SetAnchorMin({0, 0});
  rt->SetAnchorMax({0, 0});
  rt->SetPivot({0.5f, 0.5f});
  rt->SetSizeDelta({static_cast<float>(screenWidth) / scaleFactor_, static_cast<float>(screenHeight) / scaleFactor_});
  rt->SetLocalRotation({});
  rt->SetLocalScale({scaleFactor_, scaleFactor_, scaleFactor_});
  rt->SetPosition({static_cast<float>(screenWidth) / 2, static_cast<float>(screenHeight) / 2, 0});
}

}  // namespace engine
