#pragma once
// The UI image component: shows a sprite.
#include <memory>

#include "engine/Component.h"
#include "engine/assets/Sprite.h"

namespace engine {

class Image : public Behaviour {
 public:
  static constexpr std::string_view kTypeName = "Image";
  std::string_view TypeName() const override { return kTypeName; }
  std::shared_ptr<Sprite> sprite;
};

}  // namespace engine
