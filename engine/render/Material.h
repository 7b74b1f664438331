#pragma once
// A material, as far as the UI renderer uses one: a name, a tint that multiplies every drawn
// pixel, a greyscale switch (the game's "grey" material for disabled buttons) and an optional
// main texture that stands in for the graphic's own.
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
  explicit Material(std::string name = "") : Object(std::move(name)) {}

  Color color = Color::white();
  bool greyscale = false;
  std::shared_ptr<Texture2D> mainTexture;
};

}  // namespace engine
