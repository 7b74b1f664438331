#pragma once
// The UI text component: a line of text that a label shows, in a font size.
#include <string>

#include "engine/ui/Graphic.h"

namespace engine {

class Text : public Graphic {
 public:
  static constexpr std::string_view kTypeName = "Text";
  std::string_view TypeName() const override { return kTypeName; }
  std::string text;
  int fontSize = 14;
};

}  // namespace engine
