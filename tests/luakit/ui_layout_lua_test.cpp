// The layout classes as scripts see them: a vertical group with padding, spacing and alignment
// set from Lua, a content size fitter, the rebuild call, the scaler's constants and the errors.
#include <gtest/gtest.h>

#include "engine/Screen.h"
#include "engine/ui/CanvasUpdate.h"
#include "tests/luakit/LuaRun.h"

namespace {

class UiLayoutLua : public luakittest::EngineLuaRun {};

TEST_F(UiLayoutLua, AGroupBuiltFromScriptLaysOutItsChildren) {
  auto r = Run(R"(
    local canvas = GameObject.New("canvas")
    canvas:AddComponent("Canvas")
    local list = GameObject.New("list")
    local rt = list:AddComponent("RectTransform")
    rt:SetParent(canvas.transform, false)
    rt.sizeDelta = Vector2.New(200, 100)
    local group = list:AddComponent("VerticalLayoutGroup")
    group.padding = RectOffset.New(10, 20, 30, 40)
    group.spacing = 5
    group.childAlignment = TextAnchor.UpperCenter
    group.childForceExpandWidth = false
    group.childForceExpandHeight = false
    assert(group.padding.top == 30 and group.padding.horizontal == 30, tostring(group.padding))
    local fitter = list:AddComponent("ContentSizeFitter")
    fitter.verticalFit = ContentSizeFitter.PreferredSize
    local rows = {}
    for i = 1, 2 do
      local row = GameObject.New("row" .. i)
      local rrt = row:AddComponent("RectTransform")
      rrt:SetParent(rt, false)
      local e = row:AddComponent("LayoutElement")
      e.preferredWidth = 60
      e.preferredHeight = 25
      rows[i] = rrt
    end
    LayoutRebuilder.ForceRebuildLayoutImmediate(rt)
    local second = rows[2]
    return string.format("%g %g %g %g %g %g", rt.rect.height, group.preferredHeight, group.minWidth,
      second.anchoredPosition.x, second.anchoredPosition.y, second.rect.width)
  )");
  // Height 30 + 25 + 5 + 25 + 40; the second row 60 wide, centred in 170 from the left pad
  // (10 + 55 + pivot 30 = 95), its top at 30 + 25 + 5 (pivot 12.5 below: -72.5).
  EXPECT_EQ(r.ToStringView(), "125 125 30 95 -72.5 60");
}

TEST_F(UiLayoutLua, ScalerConstantsAndEnumsReadAsTheEngineNumbers) {
  engine::Screen::SetResolution(1600, 1200);
  auto r = Run(R"(
    local go = GameObject.New("canvas")
    canvas = go:AddComponent("Canvas")
    local scaler = go:AddComponent("CanvasScaler")
    scaler.uiScaleMode = CanvasScaler.ScaleWithScreenSize
    scaler.screenMatchMode = CanvasScaler.Shrink
    scaler.referenceResolution = Vector2.New(800, 300)
    assert(scaler.referenceResolution.y == 300)
    assert(CanvasScaler.ConstantPixelSize == 0 and CanvasScaler.MatchWidthOrHeight == 0 and CanvasScaler.Expand == 1)
    assert(ContentSizeFitter.Unconstrained == 0 and ContentSizeFitter.MinSize == 1)
    assert(TextAnchor.LowerRight == 8 and TextAnchor.MiddleCenter == 4)
    assert(scaler.scaleFactor == 1 and scaler.matchWidthOrHeight == 0 and scaler.referencePixelsPerUnit == 100)
    local e = go:AddComponent("LayoutElement")
    assert(e.minWidth == -1 and e.layoutPriority == 1 and not e.ignoreLayout)
    local h = GameObject.New("h"):AddComponent("HorizontalLayoutGroup")
    assert(h.childControlWidth and h.childForceExpandHeight and not h.reverseArrangement and h.spacing == 0)
    return canvas.scaleFactor
  )");
  EXPECT_DOUBLE_EQ(r.ToNumber(), 1);  // the scale step has not run yet
  engine::CanvasUpdate::Run();
  EXPECT_DOUBLE_EQ(Eval("canvas.scaleFactor").ToNumber(), 4);  // the larger of 1600 / 800 and 1200 / 300
}

TEST_F(UiLayoutLua, RebuildingNothingIsAScriptError) {
  EXPECT_NE(ErrorOf("LayoutRebuilder.ForceRebuildLayoutImmediate(nil)").find("needs a RectTransform"),
            std::string::npos);
}

}  // namespace
