#pragma once
// The content subsystem's component types for the engine's registry (added by name by the
// start-up's manager step and by prefabs).
namespace content {

void RegisterContentComponentTypes();

}  // namespace content
