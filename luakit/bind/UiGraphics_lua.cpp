// The drawn UI for scripts: Graphic (color, raycastTarget), Image (sprite, type, fillMethod,
// fillOrigin, fillAmount, fillClockwise, preserveAspect), RawImage (texture, uvRect) and Text
// (text, fontSize, alignment, lineSpacing, horizontalOverflow, verticalOverflow), their enums,
// and ScreenCapture.CaptureScreenshot(path).
#include <string>

#include "engine/render/ScreenCapture.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/Text.h"
#include "luakit/Binder.h"
#include "luakit/bind/EngineBindings.h"
#include "luakit/bind/FieldBindings.h"

namespace luakit::bind {

void RegisterUiGraphics(ScriptState& state) {
  using namespace engine;
  Enum<Image::Type>(state, "ImageType")
      .Value("Simple", Image::Type::Simple)
      .Value("Sliced", Image::Type::Sliced)
      .Value("Tiled", Image::Type::Tiled)
      .Value("Filled", Image::Type::Filled);
  Enum<Image::FillMethod>(state, "FillMethod")
      .Value("Horizontal", Image::FillMethod::Horizontal)
      .Value("Vertical", Image::FillMethod::Vertical)
      .Value("Radial90", Image::FillMethod::Radial90)
      .Value("Radial180", Image::FillMethod::Radial180)
      .Value("Radial360", Image::FillMethod::Radial360);
  Enum<TextAnchor>(state, "TextAnchor")
      .Value("UpperLeft", TextAnchor::UpperLeft)
      .Value("UpperCenter", TextAnchor::UpperCenter)
      .Value("UpperRight", TextAnchor::UpperRight)
      .Value("MiddleLeft", TextAnchor::MiddleLeft)
      .Value("MiddleCenter", TextAnchor::MiddleCenter)
      .Value("MiddleRight", TextAnchor::MiddleRight)
      .Value("LowerLeft", TextAnchor::LowerLeft)
      .Value("LowerCenter", TextAnchor::LowerCenter)
      .Value("LowerRight", TextAnchor::LowerRight);
  Enum<HorizontalWrapMode>(state, "HorizontalWrapMode")
      .Value("Wrap", HorizontalWrapMode::Wrap)
      .Value("Overflow", HorizontalWrapMode::Overflow);
  Enum<VerticalWrapMode>(state, "VerticalWrapMode")
      .Value("Truncate", VerticalWrapMode::Truncate)
      .Value("Overflow", VerticalWrapMode::Overflow);

  BindFields(Class<Graphic>(state, "Graphic").Base<Behaviour>(), Graphic::Fields());
  BindFields(Class<Image>(state, "Image").Base<Graphic>(), Image::Fields())
      .ReadOnly("preferredWidth", &Image::preferredWidth)
      .ReadOnly("preferredHeight", &Image::preferredHeight);
  BindFields(Class<RawImage>(state, "RawImage").Base<Graphic>(), RawImage::Fields())
      .Variable("uvRect", &RawImage::uvRect);
  BindFields(Class<engine::Text>(state, "Text").Base<Graphic>(), engine::Text::Fields())
      .ReadOnly("preferredWidth", &engine::Text::preferredWidth)
      .ReadOnly("preferredHeight", &engine::Text::preferredHeight);
  Module(state, "ScreenCapture").Function("CaptureScreenshot", [](const std::string& path) {
    ScreenCapture::CaptureScreenshot(path);
  });
}

}  // namespace luakit::bind
