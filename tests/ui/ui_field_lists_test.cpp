// The ui components' serialised fields as scripts see them: every field a prefab sets on a ui type
// with a script class is a property of that class by the same name, holding the value the prefab
// side reads, read-and-write except the few listed below.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <typeinfo>
#include <utility>

#include "engine/GameObject.h"
#include "engine/Player.h"
#include "engine/TypeRegistry.h"
#include "luakit/ScriptError.h"
#include "luakit/ScriptState.h"
#include "ui/UiLuaClasses.h"
#include "ui/UiTypes.h"
#include "tests/support/FieldValueText.h"

namespace {

using engine::FieldKind;
using TypeField = std::pair<std::string, std::string>;

// Fields only prefabs set: their values are of types scripts do not hold.
const std::set<TypeField> kPrefabOnly = {{"GrayToggle", "GrayMaterial"}};
// Fields scripts read only: the component counts them itself.
const std::set<TypeField> kScriptReadOnly = {{"LuaTableViewSource", "CreatedCells"}};
// Types with prefab fields and no script class of their own.
const std::set<std::string> kNotScripted = {
    "AnimatorFloatSetter", "CoverFitter",    "DragAxisController", "DragEventForwarder",  "FitToWidthScaler",
    "GradientEffect",      "MeshCombiner",   "PageSnapScroller",   "ScrollbarPageSnapper", "SelfDestroyer",
    "ToggleStyleSwitcher", "TrailClearer",   "TweenEffect"};

class UiFieldLists : public ::testing::Test {
 protected:
  void SetUp() override {
    ui::RegisterUiComponentTypes();
    player = std::make_unique<engine::Player>(engine::PlayerConfig{});
    state = std::make_unique<luakit::ScriptState>(
        luakit::ScriptStateOptions{.reader = nullptr, .openNativeModules = nullptr, .registerClasses = ui::RegisterUiClasses});
  }

  std::string Run(const std::string& chunk, const std::string& arg = "") {
    auto r = state->RunChunk("local f = function(...) " + chunk + " end; return f('" + arg + "')");
    return r.empty() ? std::string() : std::string(r.front().ToStringView());
  }
  std::string RunCatching(const std::string& chunk, const std::string& arg) {
    try {
      return Run(chunk, arg);
    } catch (const luakit::ScriptError& e) {
      return "error: " + e.message();
    }
  }
  // The field `name` of the component `c`, as "<type> <value>".
  std::string Read(const std::string& name) {
    return RunCatching(R"(
      local v = c[...]
      if type(v) == "userdata" then return "userdata" end
      if type(v) == "number" then return string.format("number %.17g", v) end
      return type(v) .. " " .. tostring(v)
    )", name);
  }
  // Writes the field back as read: "" or the error.
  std::string WriteBack(const std::string& name) {
    return RunCatching("local name = ...; c[name] = c[name]; return ''", name);
  }

  std::unique_ptr<engine::Player> player;
  std::unique_ptr<luakit::ScriptState> state;
};

// A class of namespace ui (its mangled name begins "N2ui").
bool InUiNamespace(const engine::Component& c) { return std::string_view(typeid(c).name()).starts_with("N2ui"); }

TEST_F(UiFieldLists, EveryPrefabFieldOfAUiComponentIsAScriptPropertyOfTheSameName) {
  const auto& registry = engine::TypeRegistry::Instance();
  int checked = 0;
  std::set<TypeField> prefabOnlySeen, readOnlySeen;
  std::set<std::string> unscriptedSeen;
  for (const std::string& type : registry.TypeNames()) {
    const engine::ComponentType* t = registry.Find(type);
    if (!t->create || registry.IsEngineType(type) || registry.FieldsOf(type).empty()) continue;
    SCOPED_TRACE(type);
    state->RunChunk("go = GameObject.New('fields of " + type + "'); c = go:AddComponent('" + type + "')");
    auto go = engine::GameObject::Find("fields of " + type);
    ASSERT_TRUE(go);
    auto component = go->GetComponent(type).lock();
    ASSERT_TRUE(component);
    if (!InUiNamespace(*component)) continue;  // core's types, registered by other tests
    if (Run("return luakit.typename(c)") != type) {
      EXPECT_TRUE(kNotScripted.count(type)) << type << " has prefab fields but no script class";
      unscriptedSeen.insert(type);
      continue;
    }
    EXPECT_FALSE(kNotScripted.count(type)) << type << " has a script class now: check its fields here";
    for (const engine::ComponentField* f : registry.FieldsOf(type)) {
      SCOPED_TRACE(f->name);
      const TypeField key{type, f->name};
      if (kPrefabOnly.count(key)) {
        prefabOnlySeen.insert(key);
        EXPECT_NE(WriteBack(f->name).find("has no property"), std::string::npos)
            << "bound for scripts now, take it off the prefab-only list";
        continue;
      }
      EXPECT_EQ(Read(f->name), reelhost::test::FieldValueText(*f, *component));
      const std::string written = WriteBack(f->name);
      if (kScriptReadOnly.count(key)) {
        readOnlySeen.insert(key);
        EXPECT_NE(written.find(f->name), std::string::npos) << "scripts write it now: " << written;
      } else {
        EXPECT_EQ(written, "");
      }
      ++checked;
    }
  }
  EXPECT_GT(checked, 15);
  // The lists name only what is still so.
  EXPECT_EQ(prefabOnlySeen, kPrefabOnly);
  EXPECT_EQ(readOnlySeen, kScriptReadOnly);
  EXPECT_EQ(unscriptedSeen, kNotScripted);
}

}  // namespace
