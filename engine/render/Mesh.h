#pragma once
// A mesh: vertex positions, colours and UVs with a triangle list, as the UI fills it from a
// VertexHelper and the renderer draws it. One sub-mesh; skinning and bones come with the models.
#include <string>
#include <vector>

#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/assets/Texture2D.h"

namespace engine {

class Mesh : public Object {
 public:
  static constexpr std::string_view kTypeName = "Mesh";
  std::string_view TypeName() const override { return kTypeName; }
  explicit Mesh(std::string name = "") : Object(std::move(name)) {}

  std::vector<Vector3> vertices;
  std::vector<Color32> colors32;  // one per vertex, or empty (white)
  std::vector<Vector2> uv;        // one per vertex, or empty (0, 0)
  std::vector<int> triangles;     // three indices a triangle

  int vertexCount() const { return static_cast<int>(vertices.size()); }
  void Clear() {
    vertices.clear();
    colors32.clear();
    uv.clear();
    triangles.clear();
  }
};

}  // namespace engine
