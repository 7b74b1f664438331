#pragma once
// Registers the model components by name (MeshFilter, the abstract Renderer, MeshRenderer,
// SkinnedMeshRenderer) with the fields prefabs set: a renderer's enabled switch, sorting layer
// and order, and shared material (an asset path); a skinned renderer's root bone.
namespace engine {

class TypeRegistry;

void RegisterMeshTypes(TypeRegistry& registry);

}  // namespace engine
