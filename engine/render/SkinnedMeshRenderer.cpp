#include "engine/render/SkinnedMeshRenderer.h"

#include <algorithm>
#include <array>
#include <optional>

namespace engine {

void SkinnedMeshRenderer::BakeMesh(Mesh& out) const {
  if (!sharedMesh) {
    out.Clear();
    return;
  }
  const Mesh& mesh = *sharedMesh;
  if (&out != &mesh) {
    out.Clear();
    out.vertices = mesh.vertices;
    out.colors32 = mesh.colors32;
    out.uv = mesh.uv;
    out.boneWeights = mesh.boneWeights;
    out.bindposes = mesh.bindposes;
    out.SetSubMeshCount(mesh.subMeshCount());
    for (int s = 0; s < mesh.subMeshCount(); ++s) out.SetTriangles(mesh.GetTriangles(s), s);
  }
  if (mesh.boneWeights.empty() || bones.empty()) return;

  // Each bone's skinning matrix, taken once: into the renderer's space from the bound pose.
  auto own = transform();
  const Matrix4x4 toLocal = own ? own->worldToLocalMatrix() : Matrix4x4::identity();
  std::vector<std::optional<Matrix4x4>> skin(bones.size());
  for (size_t b = 0; b < bones.size() && b < mesh.bindposes.size(); ++b)
    if (auto bone = bones[b].lock()) skin[b] = toLocal * bone->localToWorldMatrix() * mesh.bindposes[b];

  const size_t n = std::min(mesh.vertices.size(), mesh.boneWeights.size());
  for (size_t v = 0; v < n; ++v) {
    const BoneWeight& w = mesh.boneWeights[v];
    const std::array<std::pair<int, float>, 4> influences{
        {{w.boneIndex0, w.weight0}, {w.boneIndex1, w.weight1}, {w.boneIndex2, w.weight2}, {w.boneIndex3, w.weight3}}};
    Vector3 sum;
    float total = 0;
    for (auto [index, weight] : influences) {
      if (weight <= 0 || index < 0 || static_cast<size_t>(index) >= skin.size() || !skin[index]) continue;
      sum = sum + skin[index]->MultiplyPoint3x4(mesh.vertices[v]) * weight;
      total += weight;
    }
    if (total > 0) out.vertices[v] = sum / total;
  }
}

}  // namespace engine
