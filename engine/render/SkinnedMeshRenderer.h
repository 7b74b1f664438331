#pragma once
// A renderer whose mesh is deformed by bones: each vertex follows up to four bone transforms,
// weighted, through the mesh's bind poses (bone i's pose takes the mesh into bone i's space as
// it was bound). BakeMesh writes the current pose as a plain mesh in the renderer's own space,
// which is how a skinned model is drawn somewhere else (in the UI, by a canvas renderer).
#include <memory>
#include <vector>

#include "engine/Transform.h"
#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"

namespace engine {

class SkinnedMeshRenderer : public Renderer {
 public:
  static constexpr std::string_view kTypeName = "SkinnedMeshRenderer";
  std::string_view TypeName() const override { return kTypeName; }

  std::shared_ptr<Mesh> sharedMesh;
  // Indexed by the mesh's bone weights, matched with its bind poses.
  std::vector<Ref<Transform>> bones;
  Ref<Transform> rootBone;

  // Replaces `out` with the shared mesh in the current pose, in the renderer's local space:
  // a vertex with weights goes to the weighted sum of (bone's world matrix x bind pose) applied
  // to it; an influence whose bone or bind pose is missing is left out and the rest reweighted;
  // a vertex with no usable influence, or a mesh without weights or bones, keeps its position.
  // Colours, UVs, weights, bind poses and sub-meshes are copied. Without a mesh, `out` is cleared.
  void BakeMesh(Mesh& out) const;
};

}  // namespace engine
