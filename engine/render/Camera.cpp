/*
 * Finds the active cameras by walking the player's object trees, and draws one camera's view by
 * clearing the target if its flags ask for it and then running the canvas pass with the camera as
 * filter.
 */
#include "engine/render/Camera.h"

#include "engine/GameObject.h"
#include "engine/Player.h"
#include "engine/Screen.h"
#include "engine/render/CanvasRenderPass.h"
#include "engine/ui/Graphic.h"

namespace engine {

namespace {
void CollectCameras(const Ref<GameObject>& go, std::vector<Ref<Camera>>& out) {
  // An inactive object hides its whole subtree, while a disabled camera is only left out itself.
  if (!go || !go->activeSelf()) return;
  for (auto& c : go->GetComponents<Camera>())
    if (c->enabled()) out.push_back(c);
  auto t = go->transform();
  if (!t) return;
  for (int i = 0; i < t->childCount(); ++i)
    if (auto child = t->GetChild(i)) CollectCameras(child->gameObject(), out);
}
}  // namespace

int Camera::pixelWidth() const { return targetTexture ? targetTexture->width() : Screen::width(); }
int Camera::pixelHeight() const { return targetTexture ? targetTexture->height() : Screen::height(); }

void Camera::RenderInto(PixelTarget target, bool opaque) const {
  if (clearFlags == CameraClearFlags::SolidColor || clearFlags == CameraClearFlags::Skybox) {
    Color32 background = ToColor32(backgroundColor);
    // The default background has alpha 0, so a caller that needs a solid picture has it forced to
    // 255.
    if (opaque) background.a = 255;
    Rasterizer(target).Clear(background);
  }
  CanvasRenderPass::Draw(target, this);
}

void Camera::Render() {
  if (targetTexture) RenderInto(targetTexture->target(), false);
}

std::vector<Ref<Camera>> Camera::allCameras() {
  std::vector<Ref<Camera>> out;
  if (Player* player = Player::TryInstance())
    for (const auto& root : player->AllRootObjects()) CollectCameras(root, out);
  return out;
}

Ref<Camera> Camera::main() {
  // Walks every tree on each call, so keep the result when it is needed repeatedly.
  auto cameras = allCameras();
  return cameras.empty() ? Ref<Camera>() : cameras.front();
}

}  // namespace engine
