#pragma once
// The UI text: a UTF-8 text drawn in its rect with a font (the built-in one when none is set),
// size, anchor, colour, line spacing and the two overflow modes; laid out by TextGenerator, one
// glyph per code point.
#include <memory>
#include <string>

#include "engine/render/Font.h"
#include "engine/render/TextGenerator.h"
#include "engine/ui/Graphic.h"

namespace engine {

class Text : public Graphic {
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

  // The settings the layout uses for this rect.
  TextGenerationSettings GetGenerationSettings() const;
  // The layout of the last rebuild.
  const TextGenerator& cachedTextGenerator() const { return generator_; }
  std::shared_ptr<Texture2D> mainTexture() const override;

 protected:
  void OnPopulateMesh(VertexHelper& vh) override;

 private:
  TextGenerator generator_;
};

}  // namespace engine
