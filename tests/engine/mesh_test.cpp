// Meshes: sub-meshes within one triangle list, combining (merged or not, with or without the
// entries' matrices, bone indices shifted past earlier bind poses) and baking a skinned pose.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/Player.h"
#include "engine/TypeRegistry.h"
#include "tests/support/CaptureLog.h"
#include "engine/render/Mesh.h"
#include "engine/render/SkinnedMeshRenderer.h"

namespace {

using engine::BoneWeight;
using engine::CombineInstance;
using engine::Matrix4x4;
using engine::Mesh;
using engine::MeshIndexError;
using engine::Vector3;

// Compares by component within 1e-4, because results that pass through float matrices and
// rotations are not exact.
void ExpectNear(const Vector3& a, const Vector3& b) {
  EXPECT_NEAR(a.x, b.x, 1e-4f);
  EXPECT_NEAR(a.y, b.y, 1e-4f);
  EXPECT_NEAR(a.z, b.z, 1e-4f);
}

// Four vertices; sub-mesh 0 one triangle, sub-mesh 1 another.
std::shared_ptr<Mesh> TwoPartQuad() {
  // The vertices come first, since SetTriangles rejects an index beyond them, and the count is
  // raised before sub-mesh 1 is used. The two triangles share the diagonal from vertex 0 to vertex
  // 2.
  auto m = std::make_shared<Mesh>("quad");
  m->vertices = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
  m->SetSubMeshCount(2);
  const int first[] = {0, 1, 2};
  const int second[] = {2, 3, 0};
  m->SetTriangles(first, 0);
  m->SetTriangles(second, 1);
  return m;
}

TEST(MeshSubMeshes, TrianglesOfEachSubMeshLieBackToBackAndFollowChanges) {
  auto m = TwoPartQuad();
  EXPECT_EQ(m->subMeshCount(), 2);
  EXPECT_EQ(m->triangles, (std::vector<int>{0, 1, 2, 2, 3, 0}));
  // The first sub-mesh grows from three indices to six, so the second one's start in the shared
  // list moves from 3 to 6 while its contents stay the same.
  const int longer[] = {0, 1, 3, 1, 2, 3};
  m->SetTriangles(longer, 0);
  EXPECT_EQ(m->GetTriangles(0), (std::vector<int>{0, 1, 3, 1, 2, 3}));
  EXPECT_EQ(m->GetTriangles(1), (std::vector<int>{2, 3, 0}));
  // Raising the count appends an empty sub-mesh; lowering it to 1 cuts the list after the first
  // sub-mesh's six indices.
  m->SetSubMeshCount(3);
  EXPECT_TRUE(m->GetTriangles(2).empty());
  m->SetSubMeshCount(1);
  EXPECT_EQ(m->triangles, (std::vector<int>{0, 1, 3, 1, 2, 3}));
  m->Clear();
  EXPECT_EQ(m->subMeshCount(), 1);
  EXPECT_EQ(m->vertexCount(), 0);
}

TEST(MeshSubMeshes, BadIndicesAreErrorsAndLeaveTheMeshAsItWas) {
  auto m = TwoPartQuad();
  const int outside[] = {0, 1, 4};
  const int notThree[] = {0, 1};
  EXPECT_THROW(m->GetTriangles(2), MeshIndexError);
  EXPECT_THROW(m->GetTriangles(-1), MeshIndexError);
  EXPECT_THROW(m->SetTriangles(outside, 0), MeshIndexError);
  EXPECT_THROW(m->SetTriangles(notThree, 1), MeshIndexError);
  EXPECT_THROW(m->SetTriangles(notThree, 5), MeshIndexError);
  // The old indices are still there, so a rejected list must be checked before anything is
  // written.
  EXPECT_EQ(m->triangles, (std::vector<int>{0, 1, 2, 2, 3, 0}));
}

TEST(MeshCombine, MergedEntriesBringAllTheirVerticesAndOffsetTheirTriangles) {
  auto quad = TwoPartQuad();
  quad->colors32 = {{1, 2, 3, 4}, {1, 2, 3, 4}, {1, 2, 3, 4}, {1, 2, 3, 4}};
  auto tri = std::make_shared<Mesh>("tri");
  tri->vertices = {{5, 0, 0}, {6, 0, 0}, {5, 1, 0}};
  tri->uv = {{0, 0}, {1, 0}, {0, 1}};
  const int t[] = {0, 1, 2};
  tri->SetTriangles(t, 0);
  Mesh out;
  // The quad brings all four vertices although its sub-mesh 1 uses three, so the triangle's
  // indices shift by 4: {0, 1, 2} becomes {4, 5, 6}. Per-vertex lists that one entry lacks are
  // filled up to seven, which keeps them parallel to the vertices.
  const std::vector<CombineInstance> entries{{quad, 1, {}}, {tri, 0, {}}};
  out.CombineMeshes(entries, true, false);
  EXPECT_EQ(out.vertexCount(), 7);
  EXPECT_EQ(out.subMeshCount(), 1);
  EXPECT_EQ(out.triangles, (std::vector<int>{2, 3, 0, 4, 5, 6}));
  ASSERT_EQ(out.colors32.size(), 7u);
  EXPECT_EQ(out.colors32[6], (engine::Color32{255, 255, 255, 255}));  // the entry without colours: white
  ASSERT_EQ(out.uv.size(), 7u);
  EXPECT_EQ(out.uv[5].x, 1.0f);

  // The same target is used again, and its old contents are replaced, not added to. Unmerged
  // entries get a sub-mesh each, but their indices still count from the start of the shared vertex
  // list.
  out.CombineMeshes(entries, false, false);
  EXPECT_EQ(out.subMeshCount(), 2);
  EXPECT_EQ(out.GetTriangles(0), (std::vector<int>{2, 3, 0}));
  EXPECT_EQ(out.GetTriangles(1), (std::vector<int>{4, 5, 6}));
}

TEST(MeshCombine, MatricesMovePositionsAndBindPosesFollowWhileBoneIndicesShift) {
  auto part = std::make_shared<Mesh>();
  part->vertices = {{1, 0, 0}};
  // The vertex hangs on bone 1 alone. Each copy brings two bind poses, so the second copy's index
  // becomes 1 + 2 = 3.
  part->boneWeights = {BoneWeight{.weight0 = 1, .boneIndex0 = 1}};
  part->bindposes = {Matrix4x4::identity(), Matrix4x4::identity()};
  const Matrix4x4 moved = Matrix4x4::TRS({0, 10, 0}, engine::Quaternion::identity(), {1, 1, 1});
  Mesh out;
  const std::vector<CombineInstance> entries{{part, 0, {}}, {part, 0, moved}};
  out.CombineMeshes(entries, true, true);
  ASSERT_EQ(out.vertexCount(), 2);
  ExpectNear(out.vertices[1], {1, 10, 0});
  ASSERT_EQ(out.bindposes.size(), 4u);
  // The move by 10 in y is undone in the second copy's bind pose: (1, 10, 0) comes back to (1, 0,
  // 0), the point the bone saw before.
  ExpectNear(out.bindposes[3].MultiplyPoint3x4(out.vertices[1]), {1, 0, 0});  // skinning unchanged
  EXPECT_EQ(out.boneWeights[0].boneIndex0, 1);
  EXPECT_EQ(out.boneWeights[1].boneIndex0, 3);

  Mesh same;
  same.vertices = {{9, 9, 9}};
  // A sub-mesh that the entry's mesh lacks and a null mesh raise the same error.
  const std::vector<CombineInstance> bad{{part, 0, {}}, {part, 1, {}}};
  EXPECT_THROW(same.CombineMeshes(bad), MeshIndexError);
  const std::vector<CombineInstance> none{{nullptr, 0, {}}};
  EXPECT_THROW(same.CombineMeshes(none), MeshIndexError);
  EXPECT_EQ(same.vertexCount(), 1);
}

// The player is declared first, so it exists before SetUp makes objects and outlives the
// references. Vertex 0 follows A, vertex 1 follows B, vertex 2 follows both by halves, and vertex
// 3 has no weights.
struct SkinnedBake : ::testing::Test {
  engine::Player player;
  engine::Ref<engine::SkinnedMeshRenderer> renderer;
  engine::Ref<engine::Transform> boneA, boneB;
  void SetUp() override {
    auto model = engine::GameObject::New("Model");
    renderer = model->AddComponent<engine::SkinnedMeshRenderer>();
    boneA = engine::GameObject::New("A")->transform();
    boneB = engine::GameObject::New("B")->transform();
    boneA->SetParent(model->transform());
    boneB->SetParent(model->transform());
    auto mesh = std::make_shared<Mesh>();
    mesh->vertices = {{0, 0, 0}, {2, 0, 0}, {1, 0, 0}, {5, 5, 5}};
    mesh->boneWeights = {BoneWeight{.weight0 = 1, .boneIndex0 = 0}, BoneWeight{.weight0 = 1, .boneIndex0 = 1},
                         BoneWeight{.weight0 = 0.5f, .weight1 = 0.5f, .boneIndex0 = 0, .boneIndex1 = 1},
                         BoneWeight{}};
    // Bound with B at x = 2: its pose takes the mesh into B's space.
    mesh->bindposes = {Matrix4x4::identity(), Matrix4x4::TRS({-2, 0, 0}, engine::Quaternion::identity(), {1, 1, 1})};
    const int t[] = {0, 1, 2};
    mesh->SetTriangles(t, 0);
    // B stands where its bind pose assumes, so pose and bone cancel out: vertex 1 at x = 2 goes to
    // 0 in B's space and back to 2.
    boneB->SetLocalPosition({2, 0, 0});
    renderer->sharedMesh = mesh;
    renderer->bones = {boneA, boneB};
  }
};

TEST_F(SkinnedBake, TheBindPoseBakesToTheMeshAndMovedBonesCarryTheirWeightedVertices) {
  Mesh baked;
  renderer->BakeMesh(baked);
  ExpectNear(baked.vertices[1], {2, 0, 0});
  ExpectNear(baked.vertices[2], {1, 0, 0});
  EXPECT_EQ(baked.triangles, renderer->sharedMesh->triangles);

  boneA->SetLocalPosition({0, 4, 0});
  boneB->SetLocalPosition({2, 0, 0});
  boneB->SetLocalRotation(engine::Quaternion::Euler({0, 0, 90}));
  // Edited in place, so the next bake must read the mesh anew. In B's space the vertex is (1, 0,
  // 0); the quarter turn makes it (0, 1, 0), and B's position brings it to (2, 1, 0).
  renderer->sharedMesh->vertices[1] = {3, 0, 0};  // one unit out along B
  renderer->BakeMesh(baked);
  ExpectNear(baked.vertices[0], {0, 4, 0});
  ExpectNear(baked.vertices[1], {2, 1, 0});
  ExpectNear(baked.vertices[2], {1.5f, 1.5f, 0});  // half of A's (1, 4, 0) and B's (2, -1, 0)
  ExpectNear(baked.vertices[3], {5, 5, 5});  // no weights: kept
}

TEST_F(SkinnedBake, BakedPositionsAreInTheRenderersSpaceAndMissingBonesDropOut) {
  // Baked positions are relative to the renderer, which moves along with its child bones, so the
  // 10 does not show in them.
  renderer->transform()->SetLocalPosition({10, 0, 0});  // bones move with the model
  Mesh baked;
  renderer->BakeMesh(baked);
  ExpectNear(baked.vertices[1], {2, 0, 0});
  // Vertex 2 is left with A's weight of 0.5. Dividing by the weight that remains gives (1, 0, 0);
  // without that it would land at (0.5, 0, 0).
  engine::Object::DestroyImmediate(boneB->gameObject().get());
  renderer->BakeMesh(baked);
  ExpectNear(baked.vertices[1], {2, 0, 0});  // only B: kept where it was
  ExpectNear(baked.vertices[2], {1, 0, 0});  // A alone, reweighted
  renderer->sharedMesh = nullptr;
  renderer->BakeMesh(baked);
  EXPECT_EQ(baked.vertexCount(), 0);
}

}  // namespace

namespace {

TEST(ModelTypes, RenderersAndFiltersAreAddedByNameWithTheirPrefabFields) {
  reelhost::test::CaptureScope capture;  // adding the abstract type is an error line
  engine::Player player;
  auto go = engine::GameObject::New("Model");
  auto& registry = engine::TypeRegistry::Instance();
  for (const char* name : {"MeshFilter", "MeshRenderer", "SkinnedMeshRenderer"}) {
    auto c = go->AddComponent(std::string_view(name));
    ASSERT_TRUE(c) << name;
    EXPECT_EQ(c->TypeName(), name);
  }
  EXPECT_TRUE(go->GetComponent("Renderer"));
  EXPECT_TRUE(registry.IsA("SkinnedMeshRenderer", "Renderer"));
  EXPECT_FALSE(go->AddComponent(std::string_view("Renderer")));  // abstract
  auto skinned = go->GetComponent<engine::SkinnedMeshRenderer>();
  const auto* order = registry.FindField("SkinnedMeshRenderer", "sortingOrder");
  ASSERT_NE(order, nullptr);
  // The number arrives as a double, and the setter turns it into the int that the field holds.
  order->set(*skinned, engine::FieldValue(3.0));
  EXPECT_EQ(skinned->sortingOrder, 3);
  for (const char* field : {"enabled", "sortingLayerName", "sharedMaterial", "rootBone"})
    EXPECT_NE(registry.FindField("SkinnedMeshRenderer", field), nullptr) << field;
  EXPECT_EQ(skinned->sortingLayerName, "Default");
}

}  // namespace
