#pragma once
// Registers the core's component types by name (for scenes, prefabs and scripts).
namespace core {

void RegisterCoreComponentTypes();

}  // namespace core
