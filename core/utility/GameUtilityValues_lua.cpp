// GameUtility for scripts: value conversions, random numbers, the time and scene objects.
// GameUtility.Random is the one random function scripts have always called: two numbers give the
// float form. RandomFloat and RandomInt name each form.
#include <cmath>
#include <limits>
#include <vector>

#include "core/files/GameUtility.h"
#include "core/utility/UtilityLuaClasses.h"
#include "engine/Transform.h"
#include "luakit/Binder.h"
#include "luakit/Lua.h"

namespace core {

namespace {
using engine::GameObject;
using engine::Object;
using engine::Ref;
using engine::Transform;
using luakit::ArgumentError;
using luakit::CheckText;
using luakit::Guard;

AnyValue ArgValue(lua_State* L, int i) {
  switch (lua_type(L, i)) {
    case LUA_TNONE:
    case LUA_TNIL:
      return std::monostate{};
    case LUA_TBOOLEAN:
      return lua_toboolean(L, i) != 0;
    case LUA_TNUMBER:
      return lua_tonumber(L, i);
    case LUA_TSTRING:
      return CheckText(L, i);
    default:
      if (Object* o = luakit::ToObject(L, i)) return OtherValue{std::string(o->TypeName())};
      return OtherValue{luaL_typename(L, i)};
  }
}

double CheckNumber(lua_State* L, int i) {
  if (lua_type(L, i) != LUA_TNUMBER) throw ArgumentError("bad argument #" + std::to_string(i) + " (number expected)");
  return lua_tonumber(L, i);
}

int32_t CheckInt32(lua_State* L, int i) {
  double d = CheckNumber(L, i);
  if (!(d >= std::numeric_limits<int32_t>::min() && d <= std::numeric_limits<int32_t>::max()) || d != std::trunc(d))
    throw ArgumentError("bad argument #" + std::to_string(i) + " (32-bit integer expected)");
  return static_cast<int32_t>(d);
}

// A transform, or a game object's transform.
Ref<Transform> CheckTransformOrObject(lua_State* L, int i) {
  Object* o = luakit::ToObject(L, i);
  if (auto* t = dynamic_cast<Transform*>(o)) return Ref<Transform>::FromRaw(t);
  if (auto* go = dynamic_cast<GameObject*>(o)) return go->transform();
  throw ArgumentError("bad argument #" + std::to_string(i) + " (Transform or GameObject expected)");
}

template <class T>
Ref<T> CheckRef(lua_State* L, int i) {
  return Ref<T>::FromRaw(&luakit::CheckObject<T>(L, i));
}

// Nil or a destroyed object is null; another kind of value is a bad argument.
template <class T>
Ref<T> OptRef(lua_State* L, int i) {
  if (lua_isnoneornil(L, i)) return {};
  Object* o = luakit::ToObject(L, i);
  if (!o && lua_isuserdata(L, i)) return {};  // destroyed
  return CheckRef<T>(L, i);
}

int Push(lua_State* L, const Ref<GameObject>& go) {
  luakit::PushObject(L, go.get());
  return 1;
}

int RandomFloat(lua_State* L) {
  return Guard(L, [&] {
    lua_pushnumber(L, GameUtility::RandomFloat(static_cast<float>(CheckNumber(L, 1)), static_cast<float>(CheckNumber(L, 2))));
    return 1;
  });
}

// The corners into the script's array of Vector3 values: each element is replaced by the result.
int GetWorldCorners(lua_State* L) {
  return Guard(L, [&] {
    auto rect = OptRef<engine::RectTransform>(L, 1);
    if (!lua_istable(L, 2)) throw ArgumentError("bad argument #2 (table of Vector3 expected)");
    int n = static_cast<int>(lua_objlen(L, 2));
    std::vector<engine::Vector3> corners(static_cast<size_t>(std::max(n, 0)));
    for (int k = 0; k < n; ++k) {
      lua_rawgeti(L, 2, k + 1);
      if (luakit::IsArgOf<engine::Vector3>(L, -1)) corners[static_cast<size_t>(k)] = luakit::ArgAs<engine::Vector3>(L, -1);
      lua_pop(L, 1);
    }
    auto before = corners;
    GameUtility::GetWorldCorners(rect, corners);
    for (int k = 0; k < n; ++k) {
      if (corners[static_cast<size_t>(k)] == before[static_cast<size_t>(k)]) continue;  // untouched
      luakit::PushAs(L, corners[static_cast<size_t>(k)]);
      lua_rawseti(L, 2, k + 1);
    }
    lua_pushvalue(L, 2);
    return 1;
  });
}
}  // namespace

// Members whose arguments the typed layer reads as these always did are typed; those with
// messages of their own (numbers without a "got", objects of two kinds, values of any kind)
// stay small raw functions.
void RegisterGameUtilityValues(lua_State* L) {
  using luakit::Rest;
  using luakit::Text;
  luakit::ModuleBuilder::StaticsOf(*luakit::ScriptState::Of(L), "GameUtility")
      .Raw("ToInt", [](lua_State* L) {
        return Guard(L, [&] { lua_pushnumber(L, GameUtility::ToInt(ArgValue(L, 1))); return 1; });
      })
      .Raw("ToRoundedFloat", [](lua_State* L) {
        return Guard(L, [&] { lua_pushnumber(L, GameUtility::ToRoundedFloat(ArgValue(L, 1))); return 1; });
      })
      .Raw("ToLong", [](lua_State* L) {
        return Guard(L, [&] { lua_pushnumber(L, static_cast<double>(GameUtility::ToLong(ArgValue(L, 1)))); return 1; });
      })
      .Raw("Random", RandomFloat)
      .Raw("RandomFloat", RandomFloat)
      .Raw("RandomInt", [](lua_State* L) {
        return Guard(L, [&] { lua_pushnumber(L, GameUtility::RandomInt(CheckInt32(L, 1), CheckInt32(L, 2))); return 1; });
      })
      .Function("TextAfterUnderscore", [](const Text& t, Rest) { return GameUtility::TextAfterUnderscore(t.value); })
      .Function("UnixTimeMillis", [](Rest) { return static_cast<double>(GameUtility::UnixTimeMillis()); })
      .Function("NowString", [](Rest) { return GameUtility::NowString(); })
      .Function("AlwaysTrue", [](Rest) { return GameUtility::AlwaysTrue(); })
      .Function("Ignore", [](Rest) {})
      .Raw("FindChild", [](lua_State* L) {
        return Guard(L, [&] { return Push(L, GameUtility::FindChild(CheckTransformOrObject(L, 1), CheckText(L, 2))); });
      })
      .Raw("FindSibling", [](lua_State* L) {
        return Guard(L, [&] { return Push(L, GameUtility::FindSibling(CheckTransformOrObject(L, 1), CheckText(L, 2))); });
      })
      .Raw("DestroyChildren", [](lua_State* L) {
        return Guard(L, [&] { GameUtility::DestroyChildren(OptRef<Transform>(L, 1)); return 0; });
      })
      .Raw("SetCanvasOrder", [](lua_State* L) {
        return Guard(L, [&] { GameUtility::SetCanvasOrder(CheckRef<GameObject>(L, 1), CheckInt32(L, 2)); return 0; });
      })
      .Raw("RemoveCanvas", [](lua_State* L) {
        return Guard(L, [&] { GameUtility::RemoveCanvas(CheckRef<GameObject>(L, 1)); return 0; });
      })
      .Raw("GetWorldCorners", GetWorldCorners)
      .Raw("AddDropdownOption", [](lua_State* L) {
        return Guard(L, [&] {
          GameUtility::AddDropdownOption(CheckRef<engine::Dropdown>(L, 1), CheckText(L, 2));
          return 0;
        });
      })
      .Raw("ClearDropdownOptions", [](lua_State* L) {
        return Guard(L, [&] { GameUtility::ClearDropdownOptions(CheckRef<engine::Dropdown>(L, 1)); return 0; });
      })
      .Raw("SetDragThreshold", [](lua_State* L) {
        return Guard(L, [&] { GameUtility::SetDragThreshold(CheckInt32(L, 1)); return 0; });
      });
}

}  // namespace core
