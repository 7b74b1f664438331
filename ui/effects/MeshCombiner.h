#pragma once
// Shows an animated skinned model inside the UI: when it starts it joins the skinned meshes
// under its object into one skinned mesh on a disabled SkinnedMeshRenderer of its own (bones
// matched by name within the object's tree), hides the two source objects it is given, and in
// the late update of every frame (after the animation has posed the bones) bakes that renderer
// and hands the baked mesh to a canvas renderer on its object. A bone with no transform of its
// name in the tree is an error line and nothing is combined: the source meshes stay as they
// are, since a shorter bone list would bind every later vertex to the wrong bone. Main thread.
#include <memory>
#include <string_view>

#include "engine/Behaviour.h"
#include "engine/FieldList.h"
#include "engine/GameObject.h"
#include "engine/render/Mesh.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/ui/CanvasRenderer.h"

namespace ui {

class MeshCombiner : public engine::Behaviour {
 public:
  static constexpr std::string_view kTypeName = "MeshCombiner";
  std::string_view TypeName() const override { return kTypeName; }

  // Deactivated once the combined mesh exists (set in the editor; either may be none).
  engine::Ref<engine::GameObject> HiddenSourceA;
  engine::Ref<engine::GameObject> HiddenSourceB;
  // The fields prefabs set by these names (and its script class binds, where it has one).
  static constexpr auto Fields() {
    using namespace engine::fields;
    return List(Field("HiddenSourceA", &MeshCombiner::HiddenSourceA),
                Field("HiddenSourceB", &MeshCombiner::HiddenSourceB));
  }
  // Added to the object when combining succeeds; the combined renderer stays disabled.
  engine::Ref<engine::CanvasRenderer> UiRenderer;
  engine::Ref<engine::SkinnedMeshRenderer> CombinedRenderer;
  std::shared_ptr<engine::Material> CombinedMaterial;
  std::shared_ptr<engine::Mesh> BakedMesh;

  // Whether the meshes were combined (false before Start and after a missing bone).
  bool Combined() const { return static_cast<bool>(CombinedRenderer); }

  void Start() override;
  void LateUpdate() override;
};

}  // namespace ui
