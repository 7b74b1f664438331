// The Arabic shaper on any bytes as text: it never crashes; what it shapes comes back as valid
// UTF-8 without a NUL it was not given (the mixed shaper keeps cased words byte for byte, so only
// its NULs are checked); a shaped line has at most its own length in code units.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "ui/arabic/ArabicShapingCore.h"
#include "ui/arabic/ArabicTextShaper.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const bool a = data[0] & 1, b = data[0] & 2, c = data[0] & 4;
  std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  const bool hadNul = text.find('\0') != std::string_view::npos;
  const std::string mixed = ui::ArabicTextShaper::ShapeMixed(text, a);
  if (!hadNul && mixed.find('\0') != std::string::npos) std::abort();
  const std::string outs[] = {
      ui::ArabicTextShaper::Shape(text),
      ui::ArabicTextShaper::ShapeWithOptions(text, a, b),
      ui::ArabicTextShaper::ShapeWithAllOptions(text, a, b, c),
  };
  for (const auto& out : outs) {
    if (!hadNul && out.find('\0') != std::string::npos) std::abort();
    // Back and forth through UTF-16 changes nothing in a valid UTF-8 text.
    if (ui::ArabicTextShaper::ToUtf8(ui::ArabicTextShaper::ToUtf16(out)) != out) std::abort();
  }
  std::u16string line = ui::ArabicTextShaper::ToUtf16(text);
  if (ui::ArabicShapingCore::ShapeLine(line).size() > line.size()) std::abort();
  return 0;
}
