#pragma once
// Shapes one line of Arabic text for a renderer that draws one glyph per character, left to
// right: contextual presentation forms, lam-alef ligatures, then visual (reversed) order with
// left-to-right runs (digits, Latin words) kept in their own order. Works on UTF-16 code units.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ui {

// One vowel mark taken out of a line: the mark and where it goes back in the output.
struct DiacriticPosition {
  char16_t Mark = 0;
  int32_t Position = 0;
};

class ArabicShapingCore {
 public:
  // Options; the entry points of ArabicTextShaper set them (main thread only).
  static inline bool ShowDiacritics = true;
  static inline bool CombineShadda = true;
  static inline bool UseArabicIndicDigits = false;

  static std::u16string ShapeLine(std::u16string_view line);

  // The line without its marks; `marks` receives what was taken out, in line order.
  static std::u16string StripDiacritics(std::u16string_view line, std::vector<DiacriticPosition>& marks);
  static std::u16string RestoreDiacritics(std::u16string_view shaped, const std::vector<DiacriticPosition>& marks);

  // Characters that keep their own value (no presentation form is chosen for them).
  static bool IsPassThroughChar(char16_t ch);
  // The form tests look at the isolated forms of the line.
  static bool TakesMedialForm(std::u16string_view o, size_t i);
  static bool TakesFinalForm(std::u16string_view o, size_t i);
  static bool TakesInitialForm(std::u16string_view o, size_t i);

  // The visual order of a shaped line (U+FFFF placeholders dropped).
  static std::u16string VisualOrder(std::u16string_view shaped);

  // Character classes by Unicode general category.
  static bool IsPunctuation(char16_t ch);
  static bool IsNumber(char16_t ch);
  static bool IsLower(char16_t ch);
  static bool IsUpper(char16_t ch);
  static bool IsSymbol(char16_t ch);
};

}  // namespace ui
