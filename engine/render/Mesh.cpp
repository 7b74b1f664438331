#include "engine/render/Mesh.h"

#include <algorithm>

namespace engine {

// ---- sub-meshes ----------------------------------------------------------------------------

std::array<size_t, 2> Mesh::Range(int subMesh) const {
  const size_t size = triangles.size();
  const size_t begin = subMesh == 0 ? 0 : std::min(subMeshStarts_[subMesh - 1], size);
  const size_t end = subMesh + 1 < subMeshCount() ? std::min(subMeshStarts_[subMesh], size) : size;
  return {begin, std::max(begin, end)};
}

void Mesh::SetSubMeshCount(int count) {
  count = std::max(count, 1);
  if (count < subMeshCount()) {
    triangles.resize(std::min(subMeshStarts_[count - 1], triangles.size()));
    subMeshStarts_.resize(count - 1);
    return;
  }
  while (subMeshCount() < count) subMeshStarts_.push_back(triangles.size());
}

std::vector<int> Mesh::GetTriangles(int subMesh) const {
  if (subMesh < 0 || subMesh >= subMeshCount())
    throw MeshIndexError("Failed getting triangles. Submesh index " + std::to_string(subMesh) + " is out of bounds.");
  auto [begin, end] = Range(subMesh);
  return {triangles.begin() + static_cast<std::ptrdiff_t>(begin), triangles.begin() + static_cast<std::ptrdiff_t>(end)};
}

void Mesh::SetTriangles(std::span<const int> indices, int subMesh) {
  if (subMesh < 0 || subMesh >= subMeshCount())
    throw MeshIndexError("Failed setting triangles. Submesh index " + std::to_string(subMesh) + " is out of bounds.");
  if (indices.size() % 3 != 0)
    throw MeshIndexError("Failed setting triangles. The number of supplied triangle indices must be a multiple of 3.");
  for (int i : indices)
    if (i < 0 || i >= vertexCount())
      throw MeshIndexError("Failed setting triangles. Some indices are referencing out of bounds vertices.");
  auto [begin, end] = Range(subMesh);
  const size_t oldSize = triangles.size();
  triangles.erase(triangles.begin() + static_cast<std::ptrdiff_t>(begin), triangles.begin() + static_cast<std::ptrdiff_t>(end));
  triangles.insert(triangles.begin() + static_cast<std::ptrdiff_t>(begin), indices.begin(), indices.end());
  // The later sub-meshes move by the change in length.
  for (size_t i = static_cast<size_t>(subMesh); i < subMeshStarts_.size(); ++i)
    subMeshStarts_[i] = std::max(std::min(subMeshStarts_[i], oldSize), end) - (end - begin) + indices.size();
}

void Mesh::Clear() {
  vertices.clear();
  colors32.clear();
  uv.clear();
  triangles.clear();
  boneWeights.clear();
  bindposes.clear();
  subMeshStarts_.clear();
}

// ---- combining -----------------------------------------------------------------------------

namespace {
BoneWeight Shifted(BoneWeight w, int by) {
  w.boneIndex0 += by;
  w.boneIndex1 += by;
  w.boneIndex2 += by;
  w.boneIndex3 += by;
  return w;
}
}  // namespace

void Mesh::CombineMeshes(std::span<const CombineInstance> entries, bool mergeSubMeshes, bool useMatrices) {
  bool anyColors = false, anyUv = false, anyWeights = false;
  for (size_t i = 0; i < entries.size(); ++i) {
    const auto& e = entries[i];
    if (!e.mesh) throw MeshIndexError("Combine mesh instance " + std::to_string(i) + " is null.");
    if (e.subMeshIndex < 0 || e.subMeshIndex >= e.mesh->subMeshCount())
      throw MeshIndexError("Combine mesh instance " + std::to_string(i) + " has an invalid submesh index " +
                           std::to_string(e.subMeshIndex) + ".");
    anyColors = anyColors || !e.mesh->colors32.empty();
    anyUv = anyUv || !e.mesh->uv.empty();
    anyWeights = anyWeights || !e.mesh->boneWeights.empty();
  }

  Mesh out;
  std::vector<std::vector<int>> parts;
  for (const auto& e : entries) {
    const Mesh& m = *e.mesh;
    const int base = out.vertexCount();
    const int boneBase = static_cast<int>(out.bindposes.size());
    const auto n = m.vertices.size();
    for (size_t v = 0; v < n; ++v) {
      out.vertices.push_back(useMatrices ? e.transform.MultiplyPoint3x4(m.vertices[v]) : m.vertices[v]);
      if (anyColors) out.colors32.push_back(v < m.colors32.size() ? m.colors32[v] : Color32{255, 255, 255, 255});
      if (anyUv) out.uv.push_back(v < m.uv.size() ? m.uv[v] : Vector2{});
      if (anyWeights) out.boneWeights.push_back(v < m.boneWeights.size() ? Shifted(m.boneWeights[v], boneBase) : BoneWeight{});
    }
    const Matrix4x4 undo = useMatrices ? e.transform.inverse() : Matrix4x4::identity();
    for (const auto& pose : m.bindposes) out.bindposes.push_back(useMatrices ? pose * undo : pose);
    std::vector<int> part = m.GetTriangles(e.subMeshIndex);
    for (int& index : part) index += base;
    if (mergeSubMeshes && !parts.empty())
      parts.front().insert(parts.front().end(), part.begin(), part.end());
    else
      parts.push_back(std::move(part));
  }
  if (parts.empty()) parts.emplace_back();
  for (const auto& part : parts) {
    out.subMeshStarts_.push_back(out.triangles.size());
    out.triangles.insert(out.triangles.end(), part.begin(), part.end());
  }
  out.subMeshStarts_.erase(out.subMeshStarts_.begin());  // the first sub-mesh starts at 0

  vertices = std::move(out.vertices);
  colors32 = std::move(out.colors32);
  uv = std::move(out.uv);
  triangles = std::move(out.triangles);
  boneWeights = std::move(out.boneWeights);
  bindposes = std::move(out.bindposes);
  subMeshStarts_ = std::move(out.subMeshStarts_);
}

}  // namespace engine
