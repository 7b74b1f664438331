/*
 * Start does the costly work once: it gathers the active tree, lists sub-meshes and bones in
 * matching order and builds the combined renderer. LateUpdate then only bakes that renderer into
 * BakedMesh and passes it to the canvas renderer. The two renderer references link the stages:
 * they stay empty when Start gives up, and LateUpdate then does nothing.
 */
#include "ui/effects/MeshCombiner.h"

#include <string>
#include <vector>

#include "engine/Debug.h"
#include "ui/settings/UiSettings.h"

namespace ui {

namespace {
// The object's tree in the engine's order (the object first, then each child's tree in index
// order), inactive objects and their subtrees left out.
void CollectActive(const engine::Ref<engine::GameObject>& go, std::vector<engine::Ref<engine::GameObject>>& out) {
  if (!go || !go->activeInHierarchy()) return;
  out.push_back(go);
  auto t = go->transform();
  for (int i = 0; t && i < t->childCount(); ++i)
    if (auto child = t->GetChild(i)) CollectActive(child->gameObject(), out);
}

// Names need not be unique: the first match in tree order wins, so a parent is found before its
// descendants. The result is empty when nothing matches.
engine::Ref<engine::Transform> FindByName(const std::vector<engine::Ref<engine::GameObject>>& tree, std::string_view name) {
  for (const auto& go : tree)
    if (go && go->name() == name) return go->transform();
  return {};
}
}  // namespace

void MeshCombiner::Start() {
  auto own = gameObject().lock();
  if (!own) return;
  BakedMesh = std::make_shared<engine::Mesh>();
  std::vector<engine::Ref<engine::GameObject>> tree;
  // The tree is gathered before the sources are hidden, because inactive objects are left out, and
  // before the combined renderer is added, so that renderer is not among its own inputs.
  CollectActive(gameObject(), tree);

  std::vector<engine::CombineInstance> entries;
  std::vector<engine::Ref<engine::Transform>> bones;
  for (const auto& go : tree) {
    for (const auto& skinned : go->GetComponents<engine::SkinnedMeshRenderer>()) {
      // One material serves the whole combined mesh: the first one found in tree order.
      if (!CombinedMaterial) CombinedMaterial = skinned->sharedMaterial;
      const auto& mesh = skinned->sharedMesh;
      if (!mesh) continue;  // nothing to draw, and no bind poses its bones would pair with
      // Entries and bones must grow in step: a mesh with 2 sub-meshes and 30 bones adds 2 entries
      // and 60 bones.
      for (int s = 0; s < mesh->subMeshCount(); ++s) entries.push_back({mesh, s, {}});
      std::vector<engine::Ref<engine::Transform>> found;
      for (const auto& bone : skinned->bones) {
        const std::string name = bone ? bone->name() : std::string();
        // An empty bone slot counts as missing too, and is logged with an empty name.
        auto match = bone ? FindByName(tree, name) : engine::Ref<engine::Transform>();
        if (!match) {
          engine::Debug::LogError(std::string(settings::kCombinerMissingBone) + "'" + name + "' of '" + go->name() + "' under '" +
                                      own->name() + "'" + std::string(settings::kCombinerLeftAlone),
                                  this);
          // An earlier renderer may already have set the material, so it is cleared to leave no
          // half-built result. Returning here also comes before any component is added or source
          // hidden.
          CombinedMaterial = nullptr;
          return;
        }
        found.push_back(match);
      }
      // Every sub-mesh entry brings the mesh's bind poses again, so its bones come again too.
      for (int s = 0; s < mesh->subMeshCount(); ++s) bones.insert(bones.end(), found.begin(), found.end());
    }
  }

  auto combined = std::make_shared<engine::Mesh>();
  // The first flag merges all entries into a single sub-mesh, which is why one material is enough;
  // the second leaves the entries' transforms unused, as they were never filled in.
  combined->CombineMeshes(entries, true, false);
  CombinedRenderer = own->AddComponent<engine::SkinnedMeshRenderer>();
  UiRenderer = own->AddComponent<engine::CanvasRenderer>();
  CombinedRenderer->sharedMesh = combined;
  CombinedRenderer->bones = std::move(bones);
  CombinedRenderer->sharedMaterial = CombinedMaterial;
  if (auto a = HiddenSourceA.lock()) a->SetActive(false);
  // This renderer only supplies the pose to bake; left enabled, it would draw the model a second
  // time beside the canvas renderer.
  CombinedRenderer->enabled = false;
  if (auto b = HiddenSourceB.lock()) b->SetActive(false);
}

void MeshCombiner::LateUpdate() {
  auto renderer = CombinedRenderer.lock();
  auto ui = UiRenderer.lock();
  if (!renderer || !ui || !BakedMesh) return;
  renderer->BakeMesh(*BakedMesh);
  ui->Clear();
  ui->SetMaterial(CombinedMaterial, nullptr);
  ui->SetMesh(BakedMesh);
}

}  // namespace ui
