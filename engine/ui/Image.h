#pragma once
// The UI image component: shows a sprite; as a filled bar it shows the part `fillAmount` (0..1).
#include <algorithm>
#include <memory>

#include "engine/ui/Graphic.h"
#include "engine/assets/Sprite.h"

namespace engine {

class Image : public Graphic {
 public:
  static constexpr std::string_view kTypeName = "Image";
  std::string_view TypeName() const override { return kTypeName; }
  std::shared_ptr<Sprite> sprite;
  float fillAmount() const { return fillAmount_; }
  void SetFillAmount(float amount) { fillAmount_ = std::clamp(amount, 0.0f, 1.0f); }

 private:
  float fillAmount_ = 1;
};

}  // namespace engine
