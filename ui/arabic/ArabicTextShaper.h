#pragma once
// Entry points of Arabic shaping over UTF-8 texts: each sets the shaping options and shapes the
// text line by line (see ArabicShapingCore). Main thread only: the options are shared.
#include <string>
#include <string_view>

namespace ui {

class ArabicTextShaper {
 public:
  // Marks removed, Western digits kept.
  static std::string Shape(std::string_view text);
  static std::string ShapeWithOptions(std::string_view text, bool showDiacritics, bool useArabicIndicDigits);
  // wholeText: the whole text as one; otherwise words of cased scripts stay as they are and
  // each run of other words is shaped on its own. Every word is followed by a space.
  static std::string ShapeMixed(std::string_view text, bool wholeText = false);
  static std::string ShapeWithAllOptions(std::string_view text, bool showDiacritics, bool combineShadda,
                                         bool useArabicIndicDigits);

  // UTF-8 <-> UTF-16; bad UTF-8 sequences become U+FFFD.
  static std::u16string ToUtf16(std::string_view text);
  static std::string ToUtf8(std::u16string_view text);
};

}  // namespace ui
