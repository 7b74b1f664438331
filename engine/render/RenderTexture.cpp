#include "engine/render/RenderTexture.h"

#include <stdexcept>

#include "engine/Player.h"

namespace engine {

namespace {
constexpr int kMaxSide = 16384;
// The active render texture belongs to the player, like the rest of the engine's state.
struct ActiveRenderTexture {
  Ref<RenderTexture> texture;
};
}  // namespace

RenderTexture::RenderTexture(int width, int height, int depth, std::string name)
    : Object(std::move(name)), width_(width), height_(height), depth_(depth) {
  if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide)
    throw std::invalid_argument("render texture size out of range");
  pixels_.assign(static_cast<size_t>(width) * height, Color32{0, 0, 0, 0});
}

Ref<RenderTexture> RenderTexture::active() {
  Player* player = Player::TryInstance();
  return player ? player->Extension<ActiveRenderTexture>().texture : Ref<RenderTexture>();
}

void RenderTexture::SetActive(const Ref<RenderTexture>& texture) {
  Player::Instance().Extension<ActiveRenderTexture>().texture = texture;
}

}  // namespace engine
