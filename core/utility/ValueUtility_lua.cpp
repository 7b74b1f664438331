// ValueUtility and SceneUtility on the GameUtility module for scripts: value conversions, random
// numbers, the time and scene objects.
// GameUtility.Random is the one random function scripts have always called: two numbers give the
// float form. RandomFloat and RandomInt name each form. Arguments are checked by their place on
// the stack: numbers strictly (no numeric strings), objects as live ones of their class; further
// arguments are ignored.
#include <vector>

#include "core/utility/SceneUtility.h"
#include "core/utility/UtilityLuaClasses.h"
#include "core/utility/ValueUtility.h"
#include "engine/Transform.h"
#include "luakit/Binder.h"
#include "luakit/ScriptArgChecks.h"

namespace core {

namespace {
using engine::GameObject;
using engine::Transform;
using luakit::Live;
using luakit::LiveOrNull;
using luakit::Rest;
using luakit::StrictInt32;
using luakit::StrictNumber;
using luakit::Text;

// Plain values as they are; any other value by its type name, which the conversion errors name.
AnyValue Any(const luakit::PlainValue& v) {
  if (v.IsOther()) return OtherValue{v.otherType};
  switch (v.value.type()) {
    case luakit::ScriptValue::Type::Boolean:
      return v.value.ToBool();
    case luakit::ScriptValue::Type::Number:
      return v.value.ToNumber();
    case luakit::ScriptValue::Type::String:
      return std::string(v.value.ToStringView());
    default:
      return std::monostate{};
  }
}

float RandomFloat(StrictNumber min, StrictNumber max, Rest) {
  return ValueUtility::RandomFloat(static_cast<float>(min.value), static_cast<float>(max.value));
}

// The corners into the script's array of Vector3 values: each element the call changed is
// replaced by the result, and the same array comes back.
luakit::TableArray<engine::Vector3> GetWorldCorners(LiveOrNull<engine::RectTransform> rect,
                                                    luakit::TableArray<engine::Vector3> corners, Rest) {
  std::vector<engine::Vector3> out = corners.values();
  SceneUtility::GetWorldCorners(rect, out);
  for (size_t k = 0; k < out.size(); ++k)
    if (!(out[k] == corners.values()[k])) corners.Set(k, out[k]);
  return corners;
}
}  // namespace

void RegisterGameUtilityValues(lua_State* L) {
  luakit::ModuleBuilder::StaticsOf(*luakit::ScriptState::Of(L), "GameUtility")
      .Function("ToInt", [](const luakit::PlainValue& v, Rest) { return ValueUtility::ToInt(Any(v)); })
      .Function("ToRoundedFloat", [](const luakit::PlainValue& v, Rest) { return ValueUtility::ToRoundedFloat(Any(v)); })
      .Function("ToLong", [](const luakit::PlainValue& v, Rest) { return ValueUtility::ToLong(Any(v)); })
      .Function("Random", &RandomFloat)
      .Function("RandomFloat", &RandomFloat)
      .Function("RandomInt", [](StrictInt32 min, StrictInt32 max, Rest) { return ValueUtility::RandomInt(min, max); })
      .Function("TextAfterUnderscore", [](const Text& t, Rest) { return ValueUtility::TextAfterUnderscore(t.value); })
      .Function("UnixTimeMillis", [](Rest) { return static_cast<double>(ValueUtility::UnixTimeMillis()); })
      .Function("NowString", [](Rest) { return ValueUtility::NowString(); })
      .Function("AlwaysTrue", [](Rest) { return ValueUtility::AlwaysTrue(); })
      .Function("Ignore", [](Rest) {})
      .Function("FindChild",
                [](luakit::TransformOf t, const Text& path, Rest) { return SceneUtility::FindChild(t.transform, path.value); })
      .Function("FindSibling",
                [](luakit::TransformOf t, const Text& path, Rest) { return SceneUtility::FindSibling(t.transform, path.value); })
      .Function("DestroyChildren", [](LiveOrNull<Transform> t, Rest) { SceneUtility::DestroyChildren(t.object); })
      .Function("SetCanvasOrder",
                [](Live<GameObject> go, StrictInt32 order, Rest) { SceneUtility::SetCanvasOrder(go, order); })
      .Function("RemoveCanvas", [](Live<GameObject> go, Rest) { SceneUtility::RemoveCanvas(go); })
      .Function("GetWorldCorners", &GetWorldCorners)
      .Function("AddDropdownOption",
                [](Live<engine::Dropdown> dropdown, const Text& text, Rest) {
                  SceneUtility::AddDropdownOption(dropdown, text.value);
                })
      .Function("ClearDropdownOptions", [](Live<engine::Dropdown> dropdown, Rest) { SceneUtility::ClearDropdownOptions(dropdown); })
      .Function("SetDragThreshold", [](StrictInt32 pixels, Rest) { SceneUtility::SetDragThreshold(pixels); });
}

}  // namespace core
