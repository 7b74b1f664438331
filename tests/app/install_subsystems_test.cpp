// InstallSubsystems is the one place that fills the core's hooks: after it, none is empty.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "app/HostApp.h"
#include "core/utility/HostHooks.h"

TEST(InstallSubsystems, FillsEveryHookOfTheCore) {
  using H = core::HostHooks;
  // Hooks filled by an earlier test in the same process would otherwise let this one pass without
  // InstallSubsystems doing its part.
  H::ResetAll();
  app::InstallSubsystems();
  struct Entry {
    const core::HookBase& hook;
    bool installed;
  };
  // The list is kept by hand: a hook added to HostHooks is checked only once it has an entry here.
  for (const Entry& e : std::initializer_list<Entry>{
           {H::bundleManager, H::bundleManager.Installed()},
           {H::prefabLoader, H::prefabLoader.Installed()},
           {H::loadingPanel, H::loadingPanel.Installed()},
           {H::contentLoader, H::contentLoader.Installed()},
           {H::httpMessageClient, H::httpMessageClient.Installed()},
           {H::connectionHub, H::connectionHub.Installed()},
           {H::gameAudio, H::gameAudio.Installed()},
           {H::textShaper, H::textShaper.Installed()},
           {H::subsystemClasses, H::subsystemClasses.Installed()},
           {H::deviceServices, H::deviceServices.Installed()}})
    EXPECT_TRUE(e.installed) << std::string(e.hook.Name());
  // Leaves the hooks empty for later tests, which must install what they use. The loop uses
  // EXPECT, so a failed check still reaches this line.
  H::ResetAll();
}
