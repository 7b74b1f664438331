// The UI components scripts set up: Canvas (overrideSorting, sortingOrder), RectTransform
// (sizeDelta, pivot) and Dropdown (value, captionText, optionCount, GetOptionText(i) from 0,
// RefreshShownValue, ClearOptions).
#include <stdexcept>
#include <string>

#include "engine/ui/Canvas.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/RectTransform.h"
#include "luakit/Binder.h"
#include "luakit/bind/EngineBindings.h"

namespace luakit::bind {

void RegisterUi(ScriptState& state) {
  using namespace engine;
  Class<Canvas>(state, "Canvas")
      .Base<Behaviour>()
      .Variable("overrideSorting", &Canvas::overrideSorting)
      .Variable("sortingOrder", &Canvas::sortingOrder);
  Class<RectTransform>(state, "RectTransform")
      .Base<Component>()
      .Variable("sizeDelta", &RectTransform::sizeDelta)
      .Variable("pivot", &RectTransform::pivot);
  Class<Dropdown>(state, "Dropdown")
      .Base<Behaviour>()
      .Variable("value", &Dropdown::value)
      .ReadOnly("captionText", &Dropdown::captionText)
      .ReadOnly("optionCount", [](const Dropdown& d) { return static_cast<int>(d.options.size()); })
      .Method("GetOptionText", [](const Dropdown& d, int index) {
        if (index < 0 || static_cast<size_t>(index) >= d.options.size())
          throw std::out_of_range("option index " + std::to_string(index) + " is out of range");
        return d.options[static_cast<size_t>(index)].text;
      })
      .Method("RefreshShownValue", &Dropdown::RefreshShownValue)
      .Method("ClearOptions", &Dropdown::ClearOptions);
}

}  // namespace luakit::bind
