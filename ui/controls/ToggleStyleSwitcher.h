#pragma once
// Restyles a toggle's label with its state: from Start on, the label takes OnColor or OffColor,
// and OnFontSize or OffFontSize when that size is 1 or more (0 or less keeps the label's size),
// at Start and on every change of the object's toggle.
#include <cstdint>

#include "engine/Behaviour.h"
#include "engine/FieldList.h"
#include "engine/Math.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"

namespace ui {

class ToggleStyleSwitcher : public engine::Behaviour {
 public:
  static constexpr std::string_view kTypeName = "ToggleStyleSwitcher";
  std::string_view TypeName() const override { return kTypeName; }

  engine::Color OffColor = engine::Color::White();
  engine::Color OnColor = engine::Color::Red();
  int32_t OnFontSize = 0;
  int32_t OffFontSize = 0;
  engine::Ref<engine::Text> Label;
  // The fields prefabs set by these names (and its script class binds, where it has one).
  static constexpr auto Fields() {
    using namespace engine::fields;
    return List(Field("OnFontSize", &ToggleStyleSwitcher::OnFontSize),
                Field("OffFontSize", &ToggleStyleSwitcher::OffFontSize),
                Field("Label", &ToggleStyleSwitcher::Label));
  }

  void Apply(bool on);
  void Start() override;
  void OnDestroy() override;

 private:
  engine::Ref<engine::Toggle> toggle_;
  int listener_ = 0;
};

}  // namespace ui
