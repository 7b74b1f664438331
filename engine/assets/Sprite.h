#pragma once
// A picture cut from a texture: a rectangle in pixels, a pivot and a scale in pixels per unit.
#include <memory>

#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/assets/Texture2D.h"

namespace engine {

class Sprite : public Object {
 public:
  static constexpr std::string_view kTypeName = "Sprite";
  std::string_view TypeName() const override { return kTypeName; }
  static std::shared_ptr<Sprite> Create(std::shared_ptr<Texture2D> texture, Rect rect, Vector2 pivot,
                                        float pixelsPerUnit = 100) {
    return std::shared_ptr<Sprite>(new Sprite(std::move(texture), rect, pivot, pixelsPerUnit));
  }
  const std::shared_ptr<Texture2D>& texture() const { return texture_; }
  Rect rect() const { return rect_; }
  Vector2 pivot() const { return pivot_; }
  float pixelsPerUnit() const { return pixelsPerUnit_; }
  // The nine-slice border in pixels: x left, y bottom, z right, w top (zero: not sliced).
  Vector4 border;

 private:
  Sprite(std::shared_ptr<Texture2D> texture, Rect rect, Vector2 pivot, float ppu)
      : Object(texture ? texture->name() : ""), texture_(std::move(texture)), rect_(rect), pivot_(pivot), pixelsPerUnit_(ppu) {}
  std::shared_ptr<Texture2D> texture_;
  Rect rect_;
  Vector2 pivot_;
  float pixelsPerUnit_;
};

}  // namespace engine
