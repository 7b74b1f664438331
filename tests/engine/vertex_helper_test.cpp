// The UI mesh builder: what graphics add, what effects read and rewrite, what the mesh gets.
#include <gtest/gtest.h>

#include <vector>

#include "engine/render/Mesh.h"
#include "engine/ui/VertexHelper.h"

using namespace engine;

namespace {

UIVertex V(float x, float y, Color32 c = {255, 255, 255, 255}) { return {{x, y, 0}, c, {x / 10, y / 10}}; }

}  // namespace

TEST(VertexHelper, QuadsAndStreamsBecomeIndexedTrianglesInTheMesh) {
  VertexHelper vh;
  const UIVertex quad[4] = {V(0, 0), V(0, 10), V(10, 10), V(10, 0)};
  vh.AddUIVertexQuad(std::span<const UIVertex, 4>(quad, 4));
  const std::vector<UIVertex> stream{V(20, 0), V(20, 5), V(25, 0)};
  vh.AddUIVertexTriangleStream(stream);
  EXPECT_EQ(vh.currentVertCount(), 7);
  EXPECT_EQ(vh.currentIndexCount(), 9);
  Mesh mesh;
  vh.FillMesh(mesh);
  EXPECT_EQ(mesh.triangles, (std::vector<int>{0, 1, 2, 2, 3, 0, 4, 5, 6}));
  EXPECT_EQ(mesh.vertices[2], (Vector3{10, 10, 0}));
  EXPECT_EQ(mesh.uv[2], (Vector2{1, 1}));
  EXPECT_EQ(mesh.colors32.size(), 7u);
  // As a triangle stream, shared corners repeat.
  std::vector<UIVertex> out;
  vh.GetUIVertexStream(out);
  ASSERT_EQ(out.size(), 9u);
  EXPECT_EQ(out[3], quad[2]);
  EXPECT_EQ(out[5], quad[0]);
}

TEST(VertexHelper, EffectsReadAndRewriteVerticesByIndex) {
  VertexHelper vh;
  vh.AddVert({1, 2, 0}, {10, 20, 30, 40}, {0.5f, 0.5f});
  UIVertex v;
  vh.PopulateUIVertex(v, 0);
  EXPECT_EQ(v.color, (Color32{10, 20, 30, 40}));
  v.color = {1, 2, 3, 4};
  vh.SetUIVertex(v, 0);
  EXPECT_EQ(vh.vertices()[0].color, (Color32{1, 2, 3, 4}));
  EXPECT_THROW(vh.PopulateUIVertex(v, 1), VertexIndexError);
  EXPECT_THROW(vh.SetUIVertex(v, -1), VertexIndexError);
  EXPECT_THROW(vh.AddTriangle(0, 0, 3), VertexIndexError);
  EXPECT_EQ(vh.currentIndexCount(), 0);  // the bad triangle added nothing
  vh.Clear();
  EXPECT_EQ(vh.currentVertCount(), 0);
}
