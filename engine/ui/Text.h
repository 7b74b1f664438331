#pragma once
// The UI text: a UTF-8 text drawn in its rect with a font (the built-in one when none is set),
// size, anchor, colour, line spacing and the two overflow modes; laid out by TextGenerator, one
// glyph per code point. For layout it wants the size of its whole text (no minimum, no share of
// the space left over).
#include <memory>
#include <string>

#include "engine/FieldList.h"
#include "engine/render/Font.h"
#include "engine/render/TextGenerator.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/ILayoutElement.h"

namespace engine {

class Text : public Graphic, public ContentLayoutElement {
 public:
  static constexpr std::string_view kTypeName = "Text";
  std::string_view TypeName() const override { return kTypeName; }

  std::string text;
  std::shared_ptr<Font> font;  // null: Font::Default()
  int fontSize = 14;
  TextAnchor alignment = TextAnchor::UpperLeft;
  HorizontalWrapMode horizontalOverflow = HorizontalWrapMode::Wrap;
  VerticalWrapMode verticalOverflow = VerticalWrapMode::Truncate;
  float lineSpacing = 1;
  // Serialised: what prefabs set and scripts read and write by these names.
  static constexpr auto Fields() {
    using namespace fields;
    return List(Field("text", &Text::text), Field("fontSize", &Text::fontSize), Field("lineSpacing", &Text::lineSpacing),
                Field("alignment", &Text::alignment), Field("horizontalOverflow", &Text::horizontalOverflow),
                Field("verticalOverflow", &Text::verticalOverflow));
  }

  // The settings the layout uses for this rect.
  TextGenerationSettings GetGenerationSettings() const;
  // The layout of the last rebuild.
  const TextGenerator& cachedTextGenerator() const { return generator_; }
  std::shared_ptr<Texture2D> mainTexture() const override;

  // The widest line unwrapped (axis 0); the height of every line wrapped at the rect's width (1).
  float preferredSize(int axis) const override;

 protected:
  void OnPopulateMesh(VertexHelper& vh) override;

 private:
  TextGenerator generator_;
  // Layout asks every frame: the last answer per axis, with what it was measured from.
  struct Measured {
    std::string text;
    const Font* font = nullptr;
    int fontSize = 0;
    float lineSpacing = 0, width = 0;
    HorizontalWrapMode wrap = HorizontalWrapMode::Wrap;
    float size = -1;
  };
  mutable Measured measured_[2];
  mutable TextGenerator layoutGenerator_;
};

}  // namespace engine
