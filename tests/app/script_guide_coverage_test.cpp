// The scripting guide names everything the host gives scripts: every class and module of the
// kit's class registry with each of its members, and every other table the host adds to the
// globals or to package.loaded (pb, struct, cjson, Event, ...), each under a heading of its own;
// and every settings key of the README.
#include <gtest/gtest.h>

#include <lua.hpp>

#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/HostApp.h"
#include "core/script/ScriptHost.h"
#include "engine/Player.h"
#include "luakit/detail/StateCore.h"
#include "tests/app/HostProcess.h"
#include "tests/app/ScriptGuide.h"
#include "tests/support/TempDir.h"

namespace {

using reelhost::test::GuideSections;
using reelhost::test::HasWord;
using Surface = std::map<std::string, std::set<std::string>>;  // class or module -> member names

// The string keys of the table at `index` (metamethods left out), only functions when asked.
void AddKeys(lua_State* L, int index, std::set<std::string>& out, bool functionsOnly) {
  if (index < 0) index = lua_gettop(L) + index + 1;
  lua_pushnil(L);
  while (lua_next(L, index)) {
    if (lua_type(L, -2) == LUA_TSTRING && (!functionsOnly || lua_isfunction(L, -1))) {
      std::string key = lua_tostring(L, -2);
      if (key.rfind("__", 0) != 0) out.insert(key);
    }
    lua_pop(L, 1);
  }
}

// Whether a plain LuaJIT state with the standard libraries has the global (or the module) `name`.
bool InPlainLua(lua_State* plain, const std::string& name, bool module) {
  if (module) {
    lua_getglobal(plain, "package");
    lua_getfield(plain, -1, "loaded");
    lua_getfield(plain, -1, name.c_str());
  } else {
    lua_getglobal(plain, name.c_str());
  }
  const bool present = !lua_isnil(plain, -1);
  lua_settop(plain, 0);
  return present;
}

Surface ScriptSurface(luakit::ScriptState& state) {
  Surface surface;
  lua_State* L = state.L();
  const auto& core = state.core();
  // Registered classes and modules: functions and constants, instance and static properties.
  for (const auto& [name, cls] : core.byName) {
    auto& members = surface[name];
    for (int ref : {cls->members, cls->getters, cls->setters, cls->staticGetters, cls->staticSetters}) {
      lua_rawgeti(L, LUA_REGISTRYINDEX, ref);
      AddKeys(L, -1, members, false);
      lua_pop(L, 1);
    }
  }
  std::unique_ptr<lua_State, void (*)(lua_State*)> plain(luaL_newstate(), lua_close);
  luaL_openlibs(plain.get());
  // Other globals the host adds: tables with their functions (Event objects show no fields).
  lua_pushnil(L);
  while (lua_next(L, LUA_GLOBALSINDEX)) {
    if (lua_type(L, -2) == LUA_TSTRING) {
      std::string name = lua_tostring(L, -2);
      if (!core.byName.count(name) && !InPlainLua(plain.get(), name, false)) {
        auto& members = surface[name];
        if (lua_istable(L, -1)) AddKeys(L, -1, members, true);
      }
    }
    lua_pop(L, 1);
  }
  // Modules for require: every field but the library's own _NAME and _VERSION.
  lua_getglobal(L, "package");
  lua_getfield(L, -1, "loaded");
  lua_pushnil(L);
  while (lua_next(L, -2)) {
    if (lua_type(L, -2) == LUA_TSTRING && lua_istable(L, -1)) {
      std::string name = lua_tostring(L, -2);
      if (!surface.count(name) && !InPlainLua(plain.get(), name, true)) {
        std::set<std::string> keys;
        AddKeys(L, -1, keys, false);
        auto& members = surface[name];
        for (const auto& k : keys)
          if (k[0] != '_') members.insert(k);
      }
    }
    lua_pop(L, 1);
  }
  lua_pop(L, 2);
  return surface;
}

// The host's script state as a run has it after start-up, before any game script ran.
struct HostState {
  reelhost::test::TempDir dir;
  std::unique_ptr<engine::Player> player;
  engine::Ref<core::ScriptHost> host;
  HostState() {
    app::InstallSubsystems();
    engine::PlayerConfig config;
    config.application.platform = engine::RuntimePlatform::OSXEditor;
    config.application.dataPath = dir.path.string();
    config.application.persistentDataPath = dir / "persistent";
    config.application.temporaryCachePath = dir / "cache";
    player = std::make_unique<engine::Player>(config);
    host = engine::GameObject::New("Host")->AddComponent<core::ScriptHost>();
    host->Init();
  }
};

TEST(ScriptGuide, NamesEveryClassAndMemberScriptsSee) {
  HostState state;
  const Surface surface = ScriptSurface(*state.host->GetState());
  // What the enumeration must find, or it is not looking where the host registers.
  for (const char* name : {"GameObject", "LuaComponent", "ConnectionHub", "RequestSigner", "pb", "cjson", "Event"})
    ASSERT_TRUE(surface.count(name)) << name;
  ASSERT_TRUE(surface.at("pb").count("load"));
  ASSERT_TRUE(surface.at("cjson").count("encode"));

  const std::string guide = reelhost::test::ReadGuide();
  ASSERT_FALSE(guide.empty()) << "cannot read " << reelhost::test::GuidePath();
  const auto sections = GuideSections(guide);
  std::string missing;
  int count = 0;
  for (const auto& [name, members] : surface) {
    auto section = sections.find(name);
    if (section == sections.end()) {
      missing += "  " + name + ": no heading naming `" + name + "`";
      if (!members.empty()) {
        missing += "; members:";
        for (const auto& m : members) missing += " " + m;
      }
      missing += "\n";
      count += 1 + static_cast<int>(members.size());
      continue;
    }
    std::string names;
    for (const auto& m : members)
      if (!HasWord(section->second, m)) {
        names += " " + m;
        ++count;
      }
    if (!names.empty()) missing += "  " + name + ":" + names + "\n";
  }
  EXPECT_TRUE(missing.empty()) << "docs/scripting.md lacks " << count
                               << " names that scripts see (by class; a class needs a heading with its name in "
                                  "backticks, its members a mention in that section):\n"
                               << missing;
}

// The keys of the README's settings table (its first column, in backticks).
std::vector<std::string> ReadmeSettingsKeys(const std::string& readme) {
  std::vector<std::string> keys;
  const size_t start = readme.find("\n## Settings\n");
  if (start == std::string::npos) return keys;
  const size_t end = readme.find("\n## ", start + 1);
  std::istringstream rows(readme.substr(start, end - start));
  for (std::string row; std::getline(rows, row);) {
    if (row.rfind("| `", 0) != 0) continue;
    const std::string first = row.substr(0, row.find('|', 1));
    for (size_t open = first.find('`'); open != std::string::npos;) {
      const size_t close = first.find('`', open + 1);
      if (close == std::string::npos) break;
      keys.push_back(first.substr(open + 1, close - open - 1));
      open = first.find('`', close + 1);
    }
  }
  return keys;
}

TEST(ScriptGuide, ListsEverySettingsKeyOfTheReadme) {
  const std::string readme = reelhost::test::ReadText(std::string(REELHOST_SOURCE_DIR) + "/README.md");
  ASSERT_NE(readme.find("(docs/scripting.md)"), std::string::npos) << "the README links the guide";
  const auto keys = ReadmeSettingsKeys(readme);
  ASSERT_GE(keys.size(), 5u) << "the README's settings table was not found";
  const std::string guide = reelhost::test::ReadGuide();
  const size_t start = guide.find("### Settings keys");
  ASSERT_NE(start, std::string::npos);
  const std::string section = guide.substr(start, guide.find("\n### ", start + 1) - start);
  std::string missing;
  for (const auto& key : keys)
    if (!HasWord(section, key)) missing += " " + key;
  EXPECT_TRUE(missing.empty()) << "the guide's \"Settings keys\" table lacks the README's settings:" << missing;
}

TEST(ScriptGuide, SectionsAndWordsAreFoundAsTheCoverageTestReadsThem) {
  const std::string text =
      "# Guide\n## `A`, `B`\nA:Run(x) and `B.Stop`\n### `C`\nOnly C here: Runner\n```\n# not a heading `D`\n```\n"
      "## `E`\nlast\n";
  auto sections = GuideSections(text);
  EXPECT_TRUE(HasWord(sections["A"], "Run"));
  EXPECT_TRUE(HasWord(sections["B"], "Stop"));
  EXPECT_TRUE(HasWord(sections["A"], "Only")) << "a subsection belongs to its parent";
  EXPECT_FALSE(HasWord(sections["C"], "Run")) << "Runner is another word";
  EXPECT_FALSE(sections.count("D")) << "fenced lines are not headings";
  EXPECT_FALSE(HasWord(sections["A"], "last"));
}

}  // namespace
