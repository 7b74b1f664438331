#pragma once
// The content subsystem's managers as the core's hooks see them (InstallSubsystems installs
// them): each gives the current adapter, or null when the manager has no instance.
#include "core/utility/HostHooks.h"

namespace app {

// The bundle manager behind GameUtility's bundle shortcuts.
core::BundleShortcuts* CurrentBundleShortcuts();
// The prefab loader behind GameUtility.CleanupMemory.
core::PrefabCleanup* CurrentPrefabCleanup();
// The content loader behind ManagerAccess's asset loads (made on first use, never null).
core::ContentAssetLoader* CurrentContentAssetLoader();

}  // namespace app
