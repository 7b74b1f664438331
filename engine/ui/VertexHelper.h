#pragma once
// The UI's mesh builder: a graphic adds its vertices and triangles here when it rebuilds, mesh
// effects (BaseMeshEffect) read and rewrite them, and the result fills the mesh the canvas draws.
// Positions are in the graphic's local space (its rect, around its pivot).
#include <array>
#include <span>
#include <stdexcept>
#include <vector>

#include "engine/Math.h"
#include "engine/assets/Texture2D.h"

namespace engine {

class Mesh;

struct UIVertex {
  Vector3 position;
  Color32 color{255, 255, 255, 255};
  Vector2 uv0;
  bool operator==(const UIVertex&) const = default;
};

// A vertex index outside 0..currentVertCount-1 (PopulateUIVertex, SetUIVertex, AddTriangle).
class VertexIndexError : public std::out_of_range {
 public:
  using std::out_of_range::out_of_range;
};

class VertexHelper {
 public:
  int currentVertCount() const { return static_cast<int>(vertices_.size()); }
  int currentIndexCount() const { return static_cast<int>(indices_.size()); }

  void Clear() {
    vertices_.clear();
    indices_.clear();
  }
  void AddVert(const UIVertex& v) { vertices_.push_back(v); }
  void AddVert(Vector3 position, Color32 color, Vector2 uv0) { vertices_.push_back({position, color, uv0}); }
  void AddTriangle(int i0, int i1, int i2);
  // Four corners in order; two triangles (0, 1, 2) and (2, 3, 0).
  void AddUIVertexQuad(std::span<const UIVertex, 4> quad);
  // Three vertices a triangle, each triangle its own vertices.
  void AddUIVertexTriangleStream(std::span<const UIVertex> stream);
  // The mesh as a triangle stream (three vertices a triangle, shared vertices repeated).
  void GetUIVertexStream(std::vector<UIVertex>& stream) const;

  void PopulateUIVertex(UIVertex& vertex, int index) const { vertex = At(index); }
  void SetUIVertex(const UIVertex& vertex, int index) { At(index) = vertex; }

  void FillMesh(Mesh& mesh) const;

  std::span<const UIVertex> vertices() const { return vertices_; }
  std::span<const int> indices() const { return indices_; }

 private:
  const UIVertex& At(int index) const;
  UIVertex& At(int index) { return const_cast<UIVertex&>(static_cast<const VertexHelper&>(*this).At(index)); }
  std::vector<UIVertex> vertices_;
  std::vector<int> indices_;
};

}  // namespace engine
