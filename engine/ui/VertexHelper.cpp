#include "engine/ui/VertexHelper.h"

#include <string>

#include "engine/render/Mesh.h"

namespace engine {

const UIVertex& VertexHelper::At(int index) const {
  if (index < 0 || index >= currentVertCount())
    throw VertexIndexError("vertex index " + std::to_string(index) + " is outside 0.." +
                           std::to_string(currentVertCount() - 1));
  return vertices_[static_cast<size_t>(index)];
}

void VertexHelper::AddTriangle(int i0, int i1, int i2) {
  for (int i : {i0, i1, i2}) At(i);
  indices_.insert(indices_.end(), {i0, i1, i2});
}

void VertexHelper::AddUIVertexQuad(std::span<const UIVertex, 4> quad) {
  const int start = currentVertCount();
  for (const auto& v : quad) vertices_.push_back(v);
  AddTriangle(start, start + 1, start + 2);
  AddTriangle(start + 2, start + 3, start);
}

void VertexHelper::AddUIVertexTriangleStream(std::span<const UIVertex> stream) {
  const int start = currentVertCount();
  vertices_.insert(vertices_.end(), stream.begin(), stream.end());
  for (int i = 0; i + 2 < static_cast<int>(stream.size()); i += 3)
    indices_.insert(indices_.end(), {start + i, start + i + 1, start + i + 2});
}

void VertexHelper::GetUIVertexStream(std::vector<UIVertex>& stream) const {
  stream.clear();
  stream.reserve(indices_.size());
  for (int i : indices_) stream.push_back(vertices_[static_cast<size_t>(i)]);
}

void VertexHelper::FillMesh(Mesh& mesh) const {
  mesh.Clear();
  for (const auto& v : vertices_) {
    mesh.vertices.push_back(v.position);
    mesh.colors32.push_back(v.color);
    mesh.uv.push_back(v.uv0);
  }
  mesh.triangles = indices_;
}

}  // namespace engine
