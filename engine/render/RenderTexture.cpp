#include "engine/render/RenderTexture.h"

#include <stdexcept>

namespace engine {

namespace {
constexpr int kMaxSide = 16384;
Ref<RenderTexture>& ActiveSlot() {
  static Ref<RenderTexture> active;
  return active;
}
}  // namespace

RenderTexture::RenderTexture(int width, int height, int depth, std::string name)
    : Object(std::move(name)), width_(width), height_(height), depth_(depth) {
  if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide)
    throw std::invalid_argument("render texture size out of range");
  pixels_.assign(static_cast<size_t>(width) * height, Color32{0, 0, 0, 0});
}

Ref<RenderTexture> RenderTexture::active() { return ActiveSlot(); }
void RenderTexture::SetActive(const Ref<RenderTexture>& texture) { ActiveSlot() = texture; }

}  // namespace engine
