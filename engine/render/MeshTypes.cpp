#include "engine/render/MeshTypes.h"

#include "engine/SerializedField.h"
#include "engine/TypeRegistry.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/Renderer.h"
#include "engine/render/SkinnedMeshRenderer.h"

namespace engine {

void RegisterMeshTypes(TypeRegistry& registry) {
  const std::string renderer(Renderer::kTypeName);
  registry.Register<MeshFilter>(std::string(MeshFilter::kTypeName), "Component");
  registry.RegisterAbstract(renderer, "Component");
  registry.Register<MeshRenderer>(std::string(MeshRenderer::kTypeName), renderer);
  registry.Register<SkinnedMeshRenderer>(std::string(SkinnedMeshRenderer::kTypeName), renderer);
  registry.AddField(renderer, MakeField("enabled", &Renderer::enabled));
  registry.AddField(renderer, MakeField("sortingLayerName", &Renderer::sortingLayerName));
  registry.AddField(renderer, MakeField("sortingOrder", &Renderer::sortingOrder));
  registry.AddField(renderer, MakeField("sharedMaterial", &Renderer::sharedMaterial));
  registry.AddField(std::string(SkinnedMeshRenderer::kTypeName), MakeField("rootBone", &SkinnedMeshRenderer::rootBone));
}

}  // namespace engine
