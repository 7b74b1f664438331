// The drawn UI as scripts see it: the members change what the renderer draws.
#include <gtest/gtest.h>

#include "engine/GameObject.h"
#include "engine/Screen.h"
#include "engine/render/ScreenCapture.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "tests/luakit/LuaRun.h"

using luakittest::EngineLuaRun;

class UiGraphicsLua : public EngineLuaRun {};

TEST_F(UiGraphicsLua, ScriptsFillABarAndColourItAndTheScreenShowsIt) {
  engine::Screen::SetResolution(40, 20);
  Run(R"(
    canvas = GameObject.New('canvas'); canvas:AddComponent('Canvas')
    local go = GameObject.New('bar'); go:AddComponent('RectTransform')
    go.transform:SetParent(canvas.transform)
    go:GetComponent('RectTransform').sizeDelta = Vector2.New(40, 20)
    bar = go:AddComponent('Image')
    bar.type = ImageType.Filled
    bar.fillMethod = FillMethod.Horizontal
    bar.fillAmount = 1.5
    clamped = bar.fillAmount
    bar.fillAmount = 0.25
    bar.color = Color.New(1, 0, 0, 1)
  )");
  EXPECT_EQ(Eval("clamped").ToNumber(), 1);
  EXPECT_TRUE(Eval("luakit.typename(bar) == 'Image' and bar.raycastTarget").ToBool());
  auto shot = engine::ScreenCapture::CaptureScreenshotAsTexture();
  EXPECT_EQ(shot->GetPixel(9, 10), (engine::Color32{255, 0, 0, 255}));
  EXPECT_EQ(shot->GetPixel(10, 10), (engine::Color32{0, 0, 0, 255}));
}

TEST_F(UiGraphicsLua, TextMembersReachTheComponentAndEnumsAreNumbers) {
  Run(R"(
    label = GameObject.New('label'):AddComponent('Text')
    label.text = 'Big Win'
    label.fontSize = 30
    label.alignment = TextAnchor.MiddleCenter
    label.horizontalOverflow = HorizontalWrapMode.Overflow
    label.verticalOverflow = VerticalWrapMode.Overflow
    label.lineSpacing = 1.5
  )");
  auto text = engine::GameObject::Find("label")->GetComponent<engine::Text>();
  ASSERT_TRUE(text);
  EXPECT_EQ(text->text, "Big Win");
  EXPECT_EQ(text->fontSize, 30);
  EXPECT_EQ(text->alignment, engine::TextAnchor::MiddleCenter);
  EXPECT_EQ(text->horizontalOverflow, engine::HorizontalWrapMode::Overflow);
  EXPECT_EQ(text->verticalOverflow, engine::VerticalWrapMode::Overflow);
  EXPECT_FLOAT_EQ(text->lineSpacing, 1.5f);
  EXPECT_EQ(Eval("TextAnchor.LowerRight").ToNumber(), 8);
  // What layout would give it: the whole line, wider for a longer text.
  EXPECT_EQ(Eval("label.preferredWidth").ToNumber(), text->preferredWidth());
  Run("w = label.preferredWidth label.text = 'Big Win Big Win'");
  EXPECT_TRUE(Eval("label.preferredWidth > w and label.preferredHeight > 0").ToBool());
  EXPECT_EQ(Eval("GameObject.New('i'):AddComponent('Image').preferredWidth").ToNumber(), 0) << "no sprite";
}

TEST_F(UiGraphicsLua, RawImageTakesATextureAndAUvRect) {
  Run(R"(
    raw = GameObject.New('raw'):AddComponent('RawImage')
    raw.uvRect = Rect.New(0, 0, 0.5, 1)
    w = raw.uvRect.width
    empty = raw.texture == nil
  )");
  EXPECT_EQ(Eval("w").ToNumber(), 0.5);
  EXPECT_TRUE(Eval("empty").ToBool());
}
