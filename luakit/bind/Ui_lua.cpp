// The UI components scripts set up: Canvas (overrideSorting, sortingOrder), RectTransform
// (anchors, pivot, anchored position, size delta, offsets, rect) and Dropdown (value, captionText, optionCount, GetOptionText(i) from 0,
// RefreshShownValue, ClearOptions).
#include <stdexcept>
#include <string>

#include "engine/ui/Canvas.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/RectTransform.h"
#include "luakit/Binder.h"
#include "luakit/bind/EngineBindings.h"

namespace luakit::bind {

// Members that need more than a plain field write go through a getter and setter pair or a lambda.
// The lambdas check their numbers first, because scripts pass axes, edges and indexes as bare
// integers.
void RegisterUi(ScriptState& state) {
  using namespace engine;
  Class<Canvas>(state, "Canvas")
      .Base<Behaviour>()
      .Variable("overrideSorting", &Canvas::overrideSorting)
      .Variable("sortingOrder", &Canvas::sortingOrder)
      .Property("scaleFactor", &Canvas::scaleFactor, &Canvas::SetScaleFactor);
  // The anchors, offsets, size and pivot are all bound with setters, so a script's write runs
  // engine code. The rect itself is read-only and changes only through the other members.
  Class<RectTransform>(state, "RectTransform")
      .Base<Transform>()
      .Property("anchorMin", &RectTransform::anchorMin, &RectTransform::SetAnchorMin)
      .Property("anchorMax", &RectTransform::anchorMax, &RectTransform::SetAnchorMax)
      .Property("anchoredPosition", &RectTransform::anchoredPosition, &RectTransform::SetAnchoredPosition)
      .Property("sizeDelta", &RectTransform::sizeDelta, &RectTransform::SetSizeDelta)
      .Property("pivot", &RectTransform::pivot, &RectTransform::SetPivot)
      .Property("offsetMin", &RectTransform::offsetMin, &RectTransform::SetOffsetMin)
      .Property("offsetMax", &RectTransform::offsetMax, &RectTransform::SetOffsetMax)
      .ReadOnly("rect", &RectTransform::rect)
      .Method("SetSizeWithCurrentAnchors", [](RectTransform& r, int axis, float size) {
        // Checked before the cast, which would turn any other integer into an Axis without
        // complaint.
        if (axis != 0 && axis != 1) throw std::out_of_range("axis must be 0 (horizontal) or 1 (vertical)");
        r.SetSizeWithCurrentAnchors(static_cast<RectTransform::Axis>(axis), size);
      })
      .Method("SetInsetAndSizeFromParentEdge", [](RectTransform& r, int edge, float inset, float size) {
        // The accepted range is 0 to 3, both ends included; -1 and 4 throw before the cast to
        // Edge.
        if (edge < 0 || edge > 3) throw std::out_of_range("edge must be 0 (left), 1 (right), 2 (top) or 3 (bottom)");
        r.SetInsetAndSizeFromParentEdge(static_cast<RectTransform::Edge>(edge), inset, size);
      });
  // Scripts see the options only through a count and a getter by index, not as a list they could
  // change.
  Class<Dropdown>(state, "Dropdown")
      .Base<Behaviour>()
      .Variable("value", &Dropdown::value)
      .ReadOnly("captionText", &Dropdown::captionText)
      .ReadOnly("optionCount", [](const Dropdown& d) { return static_cast<int>(d.options.size()); })
      .Method("GetOptionText", [](const Dropdown& d, int index) {
        // The negative test has to come first: cast to size_t, -1 would become a huge number. With
        // three options, 0 to 2 pass and 3 throws; with none, every index throws.
        if (index < 0 || static_cast<size_t>(index) >= d.options.size())
          throw std::out_of_range("option index " + std::to_string(index) + " is out of range");
        // The lambda's deduced return type is a value, so the caller gets its own copy of the
        // text, which later changes to the options do not touch.
        return d.options[static_cast<size_t>(index)].text;
      })
      .Method("RefreshShownValue", &Dropdown::RefreshShownValue)
      .Method("ClearOptions", &Dropdown::ClearOptions);
}

}  // namespace luakit::bind
