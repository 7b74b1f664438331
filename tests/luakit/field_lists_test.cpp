// The engine components' serialised fields as scripts see them: every field a prefab sets is a
// read-and-write property of the script class by the same name ("padding.left" through
// `padding`), holding the value the prefab side reads, except the few listed below.
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/GameObject.h"
#include "engine/TypeRegistry.h"
#include "engine/ui/Image.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Scrollbar.h"
#include "engine/ui/Toggle.h"
#include "tests/luakit/LuaRun.h"
#include "tests/support/FieldValueText.h"

namespace {

using engine::FieldKind;

// Fields only prefabs set: their values are of types scripts do not hold.
const std::set<std::pair<std::string, std::string>> kPrefabOnly = {
    {"Animator", "runtimeAnimatorController"},
    {"SkeletonAnimation", "skeletonDataAsset"},
};
// Types with prefab fields and no script class of their own.
const std::set<std::string> kNotScripted = {"Camera", "MeshRenderer", "SkinnedMeshRenderer"};

class FieldLists : public luakittest::EngineLuaRun {
 protected:
  // The field read through its dotted path from the component `c` and written back as read (an
  // unknown or read-only property is an error), as "<type> <value>".
  std::string ReadAndWriteBack(const std::string& path) {
    return std::string(RunWith(R"(
      local path = ...
      local parts = {}
      for p in path:gmatch("[^.]+") do parts[#parts + 1] = p end
      local obj = c
      for i = 1, #parts - 1 do obj = obj[parts[i]] end
      local last = parts[#parts]
      local v = obj[last]
      obj[last] = v
      if type(v) == "userdata" then return "userdata" end
      if type(v) == "number" then return string.format("number %.17g", v) end
      return type(v) .. " " .. tostring(v)
    )", path).ToStringView());
  }

  luakit::ScriptValue RunWith(const std::string& chunk, const std::string& arg) {
    auto r = state.RunChunk("local f = function(...) " + chunk + " end; return f('" + arg + "')");
    return r.empty() ? luakit::ScriptValue() : r.front();
  }
};

TEST_F(FieldLists, EveryPrefabFieldOfAnEngineComponentIsAScriptPropertyOfTheSameName) {
  const auto& registry = engine::TypeRegistry::Instance();
  int checked = 0;
  std::set<std::pair<std::string, std::string>> exceptionsSeen;
  std::set<std::string> unscriptedSeen;
  for (const std::string& type : registry.TypeNames()) {
    const engine::ComponentType* t = registry.Find(type);
    if (!t->create || !registry.IsEngineType(type) || registry.FieldsOf(type).empty()) continue;
    SCOPED_TRACE(type);
    state.RunChunk("go = GameObject.New('fields of " + type + "'); c = go:AddComponent('" + type + "')");
    auto go = engine::GameObject::Find("fields of " + type);
    ASSERT_TRUE(go);
    auto component = go->GetComponent(type).lock();
    ASSERT_TRUE(component);
    if (Run("return luakit.typename(c)").ToStringView() != type) {
      EXPECT_TRUE(kNotScripted.count(type)) << type << " has prefab fields but no script class";
      unscriptedSeen.insert(type);
      continue;
    }
    EXPECT_FALSE(kNotScripted.count(type)) << type << " has a script class now: check its fields here";
    for (const engine::ComponentField* f : registry.FieldsOf(type)) {
      SCOPED_TRACE(f->name);
      const bool prefabOnly = kPrefabOnly.count({type, f->name}) > 0;
      std::string result;
      try {
        result = ReadAndWriteBack(f->name);
      } catch (const luakit::ScriptError& e) {
        result = "error: " + e.message();
      }
      if (prefabOnly) {
        exceptionsSeen.insert({type, f->name});
        EXPECT_NE(result.find("has no property"), std::string::npos)
            << result << ": bound for scripts now, take it off the prefab-only list";
        continue;
      }
      EXPECT_EQ(result, reelhost::test::FieldValueText(*f, *component));
      ++checked;
    }
  }
  EXPECT_GT(checked, 40);
  // The lists name only what is still so.
  EXPECT_EQ(exceptionsSeen, kPrefabOnly);
  EXPECT_EQ(unscriptedSeen, kNotScripted);
}

TEST_F(FieldLists, ReferencesAPrefabSetsAreSetFromScriptsToo) {
  Run(R"(
    local go = GameObject.New("refs")
    sr = go:AddComponent("ScrollRect")
    bar = GameObject.New("bar"):AddComponent("Scrollbar")
    handle = GameObject.New("handle"):AddComponent("RectTransform")
    mark = GameObject.New("mark"):AddComponent("Image")
    toggle = GameObject.New("toggle"):AddComponent("Toggle")
    sr.horizontalScrollbar = bar
    sr.verticalScrollbar = bar
    bar.handleRect = handle
    bar.targetGraphic = mark
    toggle.graphic = mark
    assert(sr.horizontalScrollbar == bar and sr.verticalScrollbar == bar and bar.handleRect == handle)
    assert(bar.targetGraphic == mark and toggle.graphic == mark)
  )");
  auto sr = engine::GameObject::Find("refs")->GetComponent<engine::ScrollRect>();
  auto bar = engine::GameObject::Find("bar")->GetComponent<engine::Scrollbar>();
  auto mark = engine::GameObject::Find("mark")->GetComponent<engine::Image>();
  auto toggle = engine::GameObject::Find("toggle")->GetComponent<engine::Toggle>();
  EXPECT_EQ(sr->horizontalScrollbar.lock(), bar.lock());
  EXPECT_EQ(sr->verticalScrollbar.lock(), bar.lock());
  EXPECT_EQ(bar->handleRect.lock(), engine::GameObject::Find("handle")->GetComponent<engine::RectTransform>().lock());
  EXPECT_EQ(bar->targetGraphic.lock(), std::static_pointer_cast<engine::Graphic>(mark.lock()));
  EXPECT_EQ(toggle->graphic.lock(), std::static_pointer_cast<engine::Graphic>(mark.lock()));
  // A reference of the wrong type is a script error, as for every other reference field.
  EXPECT_NE(ErrorOf("sr.horizontalScrollbar = toggle").find("horizontalScrollbar"), std::string::npos);
}

}  // namespace
