#pragma once
// Fills the core's hook slots with the content subsystem's managers: the bundle manager behind
// GameUtility's bundle shortcuts and the prefab loader behind GameUtility.CleanupMemory.
namespace app {

void FillContentHooks();

}  // namespace app
