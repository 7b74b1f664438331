#pragma once
// A mesh: vertex positions, colours and UVs with a triangle list, as the UI fills it from a
// VertexHelper and the renderers draw it, plus what models carry: sub-meshes, bone weights and
// bind poses. `triangles` holds every sub-mesh's triangles back to back (what a drawer draws);
// GetTriangles and SetTriangles reach one sub-mesh. CombineMeshes merges several meshes (or
// sub-meshes) into this one, the way skinned models are joined for drawing in one call.
#include <array>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/assets/Texture2D.h"

namespace engine {

// A sub-mesh index out of range, or triangles that name vertices the mesh does not have.
class MeshIndexError : public std::out_of_range {
 public:
  using std::out_of_range::out_of_range;
};

// Up to four bone influences of one vertex; indices into the renderer's bones and the mesh's
// bind poses.
struct BoneWeight {
  float weight0 = 0, weight1 = 0, weight2 = 0, weight3 = 0;
  int boneIndex0 = 0, boneIndex1 = 0, boneIndex2 = 0, boneIndex3 = 0;
  bool operator==(const BoneWeight&) const = default;
};

class Mesh;

// One part of a combine: a mesh's sub-mesh, placed by a matrix (used when asked).
struct CombineInstance {
  std::shared_ptr<Mesh> mesh;
  int subMeshIndex = 0;
  Matrix4x4 transform;
};

class Mesh : public Object {
 public:
  static constexpr std::string_view kTypeName = "Mesh";
  std::string_view TypeName() const override { return kTypeName; }
  explicit Mesh(std::string name = "") : Object(std::move(name)) {}

  std::vector<Vector3> vertices;
  std::vector<Color32> colors32;     // one per vertex, or empty (white)
  std::vector<Vector2> uv;           // one per vertex, or empty (0, 0)
  std::vector<int> triangles;        // three indices a triangle, every sub-mesh in order
  std::vector<BoneWeight> boneWeights;  // one per vertex, or empty (not skinned)
  std::vector<Matrix4x4> bindposes;     // per bone: world to the bone's space at bind time

  int vertexCount() const { return static_cast<int>(vertices.size()); }
  int subMeshCount() const { return static_cast<int>(subMeshStarts_.size()) + 1; }
  // Fewer drops the later sub-meshes' triangles; more adds empty ones (at least one stays).
  void SetSubMeshCount(int count);
  // Throws MeshIndexError for a sub-mesh that does not exist.
  std::vector<int> GetTriangles(int subMesh) const;
  // Throws MeshIndexError for a sub-mesh that does not exist, a count that is not a multiple
  // of three, or an index outside the vertices; the mesh is unchanged then.
  void SetTriangles(std::span<const int> indices, int subMesh);
  // Everything gone: one empty sub-mesh.
  void Clear();

  // Replaces this mesh by the entries joined: each entry brings all of its mesh's vertices (with
  // colours, UVs and bone weights; missing ones as white, (0, 0) and no weight when another
  // entry has them) and the triangles of its sub-mesh. mergeSubMeshes: one sub-mesh of them
  // all, else one per entry. useMatrices: positions go through the entry's matrix (and bind
  // poses follow, so skinning is unchanged). Bind poses are appended per entry and each
  // entry's bone indices are shifted past the bind poses before it, so the combined renderer's
  // bones are the entries' bones in order. An entry without a mesh, or whose sub-mesh does
  // not exist, is a MeshIndexError and the mesh is unchanged.
  void CombineMeshes(std::span<const CombineInstance> entries, bool mergeSubMeshes = true, bool useMatrices = true);

 private:
  // Where each sub-mesh after the first begins in `triangles`.
  std::vector<size_t> subMeshStarts_;
  // [begin, end) of a sub-mesh in `triangles`, clamped to its size.
  std::array<size_t, 2> Range(int subMesh) const;
};

}  // namespace engine
