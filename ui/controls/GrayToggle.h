#pragma once
// Greys out a control: SetEnabled(false) disables the object's Selectable (the controlled
// behaviour, taken at Awake) and gives every graphic of the object's tree (the active ones,
// taken at Start) the grey material; SetEnabled(true) enables it and gives them the engine's
// default UI material back. Before Start only the wish is kept, and Start applies it. A
// control already in the asked state is left alone (no material changes).
#include <memory>
#include <vector>

#include "engine/Behaviour.h"
#include "engine/FieldList.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"

namespace ui {

class GrayToggle : public engine::Behaviour {
 public:
  static constexpr std::string_view kTypeName = "GrayToggle";
  std::string_view TypeName() const override { return kTypeName; }

  std::shared_ptr<engine::Material> GrayMaterial;
  // The fields prefabs set by these names (and its script class binds, where it has one).
  static constexpr auto Fields() {
    using namespace engine::fields;
    return List(Field("GrayMaterial", &GrayToggle::GrayMaterial).PrefabOnly());
  }
  engine::Ref<engine::Selectable> ControlledBehaviour;
  std::vector<engine::Ref<engine::Graphic>> Graphics;
  bool WantedEnabled = true;
  bool Started = false;

  void SetEnabled(bool on);

  void Awake() override;
  void Start() override;
};

}  // namespace ui
