#pragma once
// Makes sure the scene has its support object (see ui/settings/UiSettings.h for its name and resource
// path): at Awake, when no object of that name is active in the scene and none made by a loader
// of this player still exists, it loads the prefab from the resources (nothing more when it is
// missing), instantiates it and names the copy; a loader whose own object has the preview name
// leaves the copy inactive. The copy is made once per player: a second loader, or a later run
// of one, finds it, active or not.
#include "engine/Behaviour.h"
#include "engine/GameObject.h"

namespace ui {

class NamedPrefabLoader : public engine::Behaviour {
 public:
  static constexpr std::string_view kTypeName = "NamedPrefabLoader";
  std::string_view TypeName() const override { return kTypeName; }

  // Makes the copy when it is missing; returns it (null when the resource is missing).
  engine::Ref<engine::GameObject> Load();
  void Awake() override { Load(); }
};

}  // namespace ui
