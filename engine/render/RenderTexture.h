#pragma once
// An off-screen picture a camera renders into (RGBA8, rows from the top like Texture2D), and the
// engine's active render texture, the one Texture2D::ReadPixels reads from (none: the screen).
// Depth buffers are accepted and not kept: the UI draws in order, without depth.
#include <span>
#include <string>
#include <vector>

#include "engine/Object.h"
#include "engine/assets/Texture2D.h"
#include "engine/render/Rasterizer.h"

namespace engine {

class RenderTexture : public Object {
 public:
  static constexpr std::string_view kTypeName = "RenderTexture";
  std::string_view TypeName() const override { return kTypeName; }
  // Throws std::invalid_argument for a size outside 1..16384.
  RenderTexture(int width, int height, int depth = 0, std::string name = "");

  int width() const { return width_; }
  int height() const { return height_; }
  int depth() const { return depth_; }
  std::span<const Color32> pixels() const { return pixels_; }
  PixelTarget target() { return {width_, height_, pixels_}; }
  // Frees the pixels on a real engine; here they stay until the object goes.
  void Release() {}

  // The current player's active render texture, or null (reads then go to the screen).
  static Ref<RenderTexture> active();
  static void SetActive(const Ref<RenderTexture>& texture);  // throws NoPlayerError without a player

 private:
  int width_, height_, depth_;
  std::vector<Color32> pixels_;
};

}  // namespace engine
