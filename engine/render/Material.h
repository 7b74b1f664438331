#pragma once
// How a graphic's pixels are drawn: a name, a tint that multiplies every drawn pixel, a greyscale
// switch (the game's "disabled" look: the default passes pixels through, a greyscale material
// draws them grey) and an optional main texture that stands in for the graphic's own.
#include <memory>
#include <string>

#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/assets/Texture2D.h"

namespace engine {

class Material : public Object {
 public:
  static constexpr std::string_view kTypeName = "Material";
  std::string_view TypeName() const override { return kTypeName; }
  explicit Material(std::string name = "", bool greyscale = false) : Object(std::move(name)), greyscale(greyscale) {}

  bool greyscale = false;
  Color color = Color::White();
  std::shared_ptr<Texture2D> mainTexture;
};

}  // namespace engine
