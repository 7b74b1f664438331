// Scripts see one GameUtility module whatever C++ classes stand behind it: every name it has
// always had, each as a function or a read-only variable, and nothing more.
#include <gtest/gtest.h>

#include <lua.hpp>

#include <map>
#include <memory>
#include <string>

#include "app/HostApp.h"
#include "core/script/ScriptHost.h"
#include "engine/Player.h"
#include "luakit/ScriptError.h"
#include "luakit/detail/StateCore.h"

namespace {

// The string keys of the registry table `ref`, each given `kind` (metamethods left out).
void AddKeys(lua_State* L, int ref, const char* kind, std::map<std::string, std::string>& out) {
  // A ref with no table behind it, such as LUA_NOREF, fetches nil. That adds no names, and the pop
  // leaves the stack as it was found.
  lua_rawgeti(L, LUA_REGISTRYINDEX, ref);
  if (!lua_istable(L, -1)) {
    lua_pop(L, 1);
    return;
  }
  // A nil key asks lua_next for the first pair. When no pair is left, lua_next pops the last key
  // and pushes nothing, so only the table remains for the final pop.
  lua_pushnil(L);
  while (lua_next(L, -2)) {
    // The type is tested before lua_tostring because that call turns a number key into a string in
    // place, which would confuse the next lua_next.
    if (lua_type(L, -2) == LUA_TSTRING) {
      std::string key = lua_tostring(L, -2);
      // rfind with position 0 matches only a leading "__". A name met again joins its kinds in
      // call order: "get", then "set", gives "get+set". The right side is evaluated before
      // out[key] on the left creates an entry, so count still tells a new name from a known one.
      if (key.rfind("__", 0) != 0) out[key] = out.count(key) ? out[key] + "+" + kind : kind;
    }
    // Drops the value but keeps the key, which lua_next needs to find the following pair.
    lua_pop(L, 1);
  }
  lua_pop(L, 1);
}

TEST(GameUtilityModule, ScriptsSeeEveryMemberAsBefore) {
  app::InstallSubsystems();
  // Declared before host, so it is destroyed after the host handle.
  std::unique_ptr<engine::Player> player = std::make_unique<engine::Player>(engine::PlayerConfig{});
  auto host = engine::GameObject::New("Host")->AddComponent<core::ScriptHost>();
  host->Init();
  auto& state = *host->GetState();
  const auto& byName = state.core().byName;
  auto found = byName.find("GameUtility");
  // Stops the test here when the module is not registered, since found->second below would
  // dereference end().
  ASSERT_NE(found, byName.end());
  const luakit::detail::ClassInfo& module = *found->second;

  std::map<std::string, std::string> members;  // name -> "function", "get" or "get+set"
  // The order of these three calls fixes the joined text: a writable variable reads "get+set",
  // never "set+get".
  AddKeys(state.L(), module.members, "function", members);
  AddKeys(state.L(), module.staticGetters, "get", members);
  AddKeys(state.L(), module.staticSetters, "set", members);

  // No entry contains "set", so a setter on any of the variables shows up as a changed kind. A
  // variable added here also belongs in the list of refused writes further down, which is written
  // out by hand.
  const std::map<std::string, std::string> expected = {
      {"AddDropdownOption", "function"},  {"AlwaysTrue", "function"},
      {"BundleHook", "function"},         {"CallScriptFunction", "function"},
      {"CheckEditorContent", "function"}, {"CleanupMemory", "function"},
      {"ClearDirectory", "function"},     {"ClearDropdownOptions", "function"},
      {"CollectGarbage", "function"},     {"DataRoot", "get"},
      {"DeleteFile", "function"},         {"DestroyChildren", "function"},
      {"DirectoryExists", "function"},    {"EnsureDirectory", "function"},
      {"FileExists", "function"},         {"FileMd5", "function"},
      {"FindChild", "function"},          {"FindSibling", "function"},
      {"GetDeviceId", "function"},        {"GetVersionString", "function"},
      {"GetWorldCorners", "function"},    {"GunzipText", "function"},
      {"HttpGet", "function"},            {"HttpGetRoutine", "function"},
      {"HttpGetText", "function"},        {"Ignore", "function"},
      {"InfoPlistValue", "function"},     {"IsNetworkReachable", "get"},
      {"IsReachableViaLan", "get"},       {"ListSubdirectories", "function"},
      {"LoadBundle", "function"},         {"Log", "function"},
      {"NowString", "function"},          {"PackageRoot", "get"},
      {"PersistentRoot", "get"},          {"PlatformFolder", "function"},
      {"PreloadBundles", "function"},     {"Random", "function"},
      {"RandomFloat", "function"},        {"RandomInt", "function"},
      {"ReadText", "function"},           {"ReleaseBundle", "function"},
      {"RemoveCanvas", "function"},       {"ResetBundles", "function"},
      {"ResetBundlesNow", "function"},    {"SetCanvasOrder", "function"},
      {"SetDragThreshold", "function"},   {"SetKeepList", "function"},
      {"SetLoadingState", "function"},    {"SetPackageRoot", "function"},
      {"ShareImage", "function"},         {"ShareText", "function"},
      {"ShowLoading", "function"},        {"StreamingRoot", "function"},
      {"StringMd5", "function"},          {"TextAfterUnderscore", "function"},
      {"ToInt", "function"},              {"ToLong", "function"},
      {"ToRoundedFloat", "function"},     {"UnixTimeMillis", "function"},
      {"UnloadPackage", "function"},
  };
  // Differences are gathered first, so one run names every one of them instead of stopping at the
  // first.
  std::string lost, added, changed;
  for (const auto& [name, kind] : expected) {
    auto it = members.find(name);
    if (it == members.end()) lost += " " + name;
    else if (it->second != kind) changed += " " + name + " (" + it->second + ", was " + kind + ")";
  }
  // The loop above cannot notice names missing from expected, so this one walks the other way.
  for (const auto& [name, kind] : members)
    if (!expected.count(name)) added += " " + name;
  EXPECT_TRUE(lost.empty()) << "GameUtility lost:" << lost;
  EXPECT_TRUE(added.empty()) << "GameUtility gained:" << added;
  EXPECT_TRUE(changed.empty()) << "GameUtility changed:" << changed;
  // Read-only variables refuse a write, as they always have.
  for (const char* name : {"DataRoot", "PersistentRoot", "PackageRoot", "IsNetworkReachable", "IsReachableViaLan"})
    EXPECT_THROW(host->RunChunk(std::string("GameUtility.") + name + " = 1"), luakit::ScriptError) << name;
  // The engine's version as scripts read it stays the full version string.
  auto r = host->RunChunk("return Application.version == GameUtility.GetVersionString()");
  // at(0) throws if the chunk returned nothing, and std::get throws if the value is not a bool;
  // either one fails the test.
  EXPECT_EQ(std::get<bool>(r.at(0)), true);
}

}  // namespace
