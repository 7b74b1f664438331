// The mesh combiner: skinned meshes under an object joined into one skinned mesh with bones
// matched by name (repeated for every further sub-mesh), baked in the late update so the frame's
// pose shows; a missing bone is an error line and nothing is combined or hidden.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/render/SkinnedMeshRenderer.h"
#include "tests/support/CaptureLog.h"
#include "engine/Player.h"
#include "engine/Screen.h"
#include "engine/render/ScreenCapture.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "ui/UiTypes.h"
#include "ui/effects/MeshCombiner.h"
#include "ui/settings/UiSettings.h"

namespace {

using engine::BoneWeight;
using engine::Matrix4x4;
using engine::Mesh;
using ui::MeshCombiner;

void ExpectNear(const engine::Vector3& a, const engine::Vector3& b) {
  EXPECT_NEAR(a.x, b.x, 1e-4f);
  EXPECT_NEAR(a.y, b.y, 1e-4f);
  EXPECT_NEAR(a.z, b.z, 1e-4f);
}

// A model: Model { Skeleton { Hip { Arm } }, Body (2 sub-meshes on Hip and Arm),
// Hat (1 sub-mesh on Arm) }, plus an inactive Spare with a skinned mesh that is left out.
struct Model : ::testing::Test {
  reelhost::test::CaptureScope capture;
  engine::Player player;
  engine::Ref<engine::GameObject> model, skeleton, hip, arm, body, hat, sourceA, sourceB;
  std::shared_ptr<engine::Material> material = std::make_shared<engine::Material>("Skin");

  static engine::Ref<engine::GameObject> Child(const std::string& name, const engine::Ref<engine::GameObject>& parent) {
    auto go = engine::GameObject::New(name);
    go->transform()->SetParent(parent->transform());
    return go;
  }
  void SetUp() override {
    ui::RegisterUiComponentTypes();
    model = engine::GameObject::New("Model");
    model->SetActive(false);
    skeleton = Child("Skeleton", model);
    hip = Child("Hip", skeleton);
    arm = Child("Arm", hip);
    arm->transform()->SetLocalPosition({1, 0, 0});
    body = Child("Body", model);
    hat = Child("Hat", model);

    auto bodyMesh = std::make_shared<Mesh>("body");
    bodyMesh->vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
    bodyMesh->boneWeights = {BoneWeight{.weight0 = 1, .boneIndex0 = 0}, BoneWeight{.weight0 = 1, .boneIndex0 = 1},
                             BoneWeight{.weight0 = 1, .boneIndex0 = 0}, BoneWeight{.weight0 = 1, .boneIndex0 = 1}};
    bodyMesh->bindposes = {Matrix4x4::identity(), Matrix4x4::TRS({-1, 0, 0}, engine::Quaternion::identity(), {1, 1, 1})};
    bodyMesh->SetSubMeshCount(2);
    const int first[] = {0, 1, 2};
    const int second[] = {1, 3, 2};
    bodyMesh->SetTriangles(first, 0);
    bodyMesh->SetTriangles(second, 1);
    auto bodyRenderer = body->AddComponent<engine::SkinnedMeshRenderer>();
    bodyRenderer->sharedMesh = bodyMesh;
    bodyRenderer->bones = {hip->transform(), arm->transform()};
    bodyRenderer->sharedMaterial = material;

    auto hatMesh = std::make_shared<Mesh>("hat");
    hatMesh->vertices = {{1, 2, 0}, {2, 2, 0}, {1, 3, 0}};
    hatMesh->boneWeights.assign(3, BoneWeight{.weight0 = 1, .boneIndex0 = 0});
    hatMesh->bindposes = {Matrix4x4::TRS({-1, 0, 0}, engine::Quaternion::identity(), {1, 1, 1})};
    const int t[] = {0, 1, 2};
    hatMesh->SetTriangles(t, 0);
    auto hatRenderer = hat->AddComponent<engine::SkinnedMeshRenderer>();
    hatRenderer->sharedMesh = hatMesh;
    hatRenderer->bones = {arm->transform()};
    hatRenderer->sharedMaterial = std::make_shared<engine::Material>("Other");

    auto spare = Child("Spare", model);
    spare->SetActive(false);
    spare->AddComponent<engine::SkinnedMeshRenderer>()->sharedMesh = hatMesh;

    sourceA = engine::GameObject::New("SourceA");
    sourceB = engine::GameObject::New("SourceB");
  }
  engine::Ref<MeshCombiner> Start() {
    auto combiner = model->AddComponent<MeshCombiner>();
    combiner->HiddenSourceA = sourceA;
    combiner->HiddenSourceB = sourceB;
    model->SetActive(true);
    player.Step();
    return combiner;
  }
};

TEST_F(Model, TheSkinnedMeshesAreJoinedWithBonesByNameRepeatedForEverySubMesh) {
  auto combiner = Start();
  ASSERT_TRUE(combiner->Combined());
  auto renderer = combiner->CombinedRenderer;
  EXPECT_EQ(renderer->gameObject(), model);
  EXPECT_FALSE(renderer->enabled);
  EXPECT_EQ(renderer->sharedMaterial, material);  // the first renderer's
  EXPECT_EQ(combiner->CombinedMaterial, material);
  const Mesh& combined = *renderer->sharedMesh;
  EXPECT_EQ(combined.vertexCount(), 4 + 4 + 3);  // the body once per sub-mesh entry
  EXPECT_EQ(combined.subMeshCount(), 1);
  EXPECT_EQ(combined.triangles, (std::vector<int>{0, 1, 2, 5, 7, 6, 8, 9, 10}));
  ASSERT_EQ(renderer->bones.size(), 5u);
  const engine::Ref<engine::Transform> expected[] = {hip->transform(), arm->transform(), hip->transform(), arm->transform(),
                                                     arm->transform()};
  for (size_t i = 0; i < 5; ++i) EXPECT_EQ(renderer->bones[i], expected[i]) << i;
  EXPECT_EQ(combined.bindposes.size(), 5u);
  EXPECT_FALSE(sourceA->activeSelf());
  EXPECT_FALSE(sourceB->activeSelf());
}

TEST_F(Model, EveryLateUpdateBakesTheFramesPose) {
  auto combiner = Start();
  ASSERT_EQ(combiner->BakedMesh->vertexCount(), 11);  // baked in the first frame already
  ExpectNear(combiner->BakedMesh->vertices[9], {2, 2, 0});
  arm->transform()->SetLocalPosition({1, 5, 0});  // the arm raised
  player.Step();
  const Mesh& baked = *combiner->BakedMesh;
  ExpectNear(baked.vertices[0], {0, 0, 0});  // on the hip
  ExpectNear(baked.vertices[1], {1, 5, 0});  // on the arm
  ExpectNear(baked.vertices[5], {1, 5, 0});  // its copy for the second sub-mesh
  ExpectNear(baked.vertices[9], {2, 7, 0});  // the hat follows the arm
  // The canvas renderer draws the baked mesh with the combined material and no texture.
  auto ui = combiner->UiRenderer;
  ASSERT_TRUE(ui);
  EXPECT_EQ(ui->gameObject(), model);
  EXPECT_EQ(ui->GetMesh(), combiner->BakedMesh);
  EXPECT_EQ(ui->GetMaterial(), material);
  EXPECT_EQ(ui->texture(), nullptr);
}

TEST_F(Model, TheCanvasDrawsTheModelInTheFramesPose) {
  engine::Screen::SetResolution(80, 80);
  auto canvas = engine::GameObject::New("Canvas");
  canvas->AddComponent<engine::RectTransform>();
  canvas->AddComponent<engine::Canvas>();
  auto rt = model->AddComponent<engine::RectTransform>();  // centred on the canvas, 10 pixels a unit
  rt->SetParent(canvas->transform());
  rt->SetLocalScale({10, 10, 10});
  Start();
  // White where the hat is: model units (1..2, 2..3) are pixels (50..60, 60..70).
  auto lit = [](const engine::Texture2D& t, int x, int y) { return t.GetPixel(x, t.height() - 1 - y).r > 200; };
  auto shot = engine::ScreenCapture::CaptureScreenshotAsTexture();
  EXPECT_TRUE(lit(*shot, 52, 62));
  EXPECT_FALSE(lit(*shot, 52, 75));
  arm->transform()->SetLocalPosition({1, 1, 0});  // the arm up one unit, the hat with it
  player.Step();
  shot = engine::ScreenCapture::CaptureScreenshotAsTexture();
  EXPECT_FALSE(lit(*shot, 52, 62));
  EXPECT_TRUE(lit(*shot, 52, 72));
}

TEST_F(Model, AMissingBoneIsAnErrorAndLeavesTheMeshesAndSourcesAsTheyAre) {
  // The body's second bone is an "Arm" outside the model; the tree's own arm is renamed.
  arm->SetName("Elbow");
  auto loose = engine::GameObject::New("Arm");
  auto bodyRenderer = body->GetComponent<engine::SkinnedMeshRenderer>();
  bodyRenderer->bones[1] = loose->transform();
  auto combiner = Start();
  EXPECT_FALSE(combiner->Combined());
  EXPECT_EQ(capture.log->CountContaining(std::string(ui::settings::kCombinerMissingBone) + "'Arm' of 'Body' under 'Model'"), 1u);
  EXPECT_EQ(model->GetComponents<engine::SkinnedMeshRenderer>().size(), 0u);
  EXPECT_FALSE(model->GetComponent<engine::CanvasRenderer>());
  EXPECT_TRUE(sourceA->activeSelf());
  EXPECT_TRUE(sourceB->activeSelf());
  player.Step();
  EXPECT_EQ(combiner->BakedMesh->vertexCount(), 0);
  EXPECT_EQ(bodyRenderer->sharedMesh->vertexCount(), 4);
}

}  // namespace
