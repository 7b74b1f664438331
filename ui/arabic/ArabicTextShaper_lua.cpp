// ArabicTextShaper for scripts: Shape(text [, a [, b [, c]]]) picks the form by its booleans;
// the named forms are there too. nil shapes to the empty text.
#include <optional>

#include "luakit/Binder.h"
#include "ui/arabic/ArabicLuaClasses.h"
#include "ui/arabic/ArabicTextShaper.h"

namespace ui {

void RegisterArabicTextShaper(lua_State* L) {
  using Text = std::optional<std::string>;
  auto& state = *luakit::ScriptState::Of(L);
  auto shape = [](const Text& t) { return ArabicTextShaper::Shape(t.value_or("")); };
  auto mixed = [](const Text& t, bool whole) { return ArabicTextShaper::ShapeMixed(t.value_or(""), whole); };
  auto options = [](const Text& t, bool marks, bool digits) {
    return ArabicTextShaper::ShapeWithOptions(t.value_or(""), marks, digits);
  };
  auto all = [](const Text& t, bool marks, bool shadda, bool digits) {
    return ArabicTextShaper::ShapeWithAllOptions(t.value_or(""), marks, shadda, digits);
  };
  luakit::Module(state, "ArabicTextShaper")
      .Function("Shape", shape)
      .Function("Shape", mixed)
      .Function("Shape", options)
      .Function("Shape", all)
      .Function("ShapeMixed", mixed)
      .Function("ShapeMixed", [](const Text& t) { return ArabicTextShaper::ShapeMixed(t.value_or("")); })
      .Function("ShapeWithOptions", options)
      .Function("ShapeWithAllOptions", all);
}

}  // namespace ui
