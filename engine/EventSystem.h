#pragma once
// Pointer, drag and drop events. An event goes to the components of one target object that
// implement its handler interface (enabled behaviours on active objects, and plain components),
// each with the same PointerEventData. An exception from one handler is logged as the engine's
// message boundary does, and the other handlers still run.
//
// Tests and scripts raise events with EventSystem::Execute, or play a whole gesture with Click
// (down, up, click) and Drag (initialise, begin, drag, drop, end) in the order an input module
// sends them.
#include <memory>
#include <optional>
#include <stdexcept>
#include <string_view>

#include "engine/GameObject.h"
#include "engine/Math.h"
#include "engine/PointerEventData.h"

namespace engine {

enum class PointerEventType : int {
  PointerEnter,
  PointerExit,
  PointerDown,
  PointerUp,
  PointerClick,
  InitializePotentialDrag,
  BeginDrag,
  Drag,
  EndDrag,
  Drop,
};

// The handler interfaces: a component implements the ones it wants.
class IPointerEnterHandler {
 public:
  virtual ~IPointerEnterHandler() = default;
  virtual void OnPointerEnter(PointerEventData& eventData) = 0;
};
class IPointerExitHandler {
 public:
  virtual ~IPointerExitHandler() = default;
  virtual void OnPointerExit(PointerEventData& eventData) = 0;
};
class IPointerDownHandler {
 public:
  virtual ~IPointerDownHandler() = default;
  virtual void OnPointerDown(PointerEventData& eventData) = 0;
};
class IPointerUpHandler {
 public:
  virtual ~IPointerUpHandler() = default;
  virtual void OnPointerUp(PointerEventData& eventData) = 0;
};
class IPointerClickHandler {
 public:
  virtual ~IPointerClickHandler() = default;
  virtual void OnPointerClick(PointerEventData& eventData) = 0;
};
class IInitializePotentialDragHandler {
 public:
  virtual ~IInitializePotentialDragHandler() = default;
  virtual void OnInitializePotentialDrag(PointerEventData& eventData) = 0;
};
class IBeginDragHandler {
 public:
  virtual ~IBeginDragHandler() = default;
  virtual void OnBeginDrag(PointerEventData& eventData) = 0;
};
class IDragHandler {
 public:
  virtual ~IDragHandler() = default;
  virtual void OnDrag(PointerEventData& eventData) = 0;
};
class IEndDragHandler {
 public:
  virtual ~IEndDragHandler() = default;
  virtual void OnEndDrag(PointerEventData& eventData) = 0;
};
class IDropHandler {
 public:
  virtual ~IDropHandler() = default;
  virtual void OnDrop(PointerEventData& eventData) = 0;
};

// An event name that is not one of PointerEventType's.
class UnknownEventError : public std::invalid_argument {
 public:
  using std::invalid_argument::invalid_argument;
};

class EventSystem {
 public:
  // "PointerClick" -> PointerEventType::PointerClick; throws UnknownEventError.
  static PointerEventType TypeFromName(std::string_view name);
  static std::string_view NameOf(PointerEventType type);

  // Does this component take the event now (implements its handler, and is enabled on an
  // active object when it is a behaviour)?
  static bool Handles(const Component& component, PointerEventType type);
  // Delivers the event to every component of the target that handles it; true when any did.
  static bool Execute(GameObject* target, PointerEventType type, const std::shared_ptr<PointerEventData>& data);
  // The target or its nearest ancestor with a handler for the event, or null.
  static Ref<GameObject> GetEventHandler(GameObject* target, PointerEventType type);
  // Execute on GetEventHandler's object; returns that object (null when none handled it).
  static Ref<GameObject> ExecuteHierarchy(GameObject* target, PointerEventType type,
                                          const std::shared_ptr<PointerEventData>& data);

  // A press and release over the target: pointer-down (the handler found up the hierarchy takes
  // the press), pointer-up on it, then pointer-click when the release lands on the same handler.
  static void Click(GameObject* target, const std::shared_ptr<PointerEventData>& data);
  // A drag that starts on `source` and ends at `to` over `dropTarget` (which may be null):
  // initialise-potential-drag, begin-drag and drag on the drag handler found from the source,
  // drop on the drop target's hierarchy while dragging, then end-drag.
  static void Drag(GameObject* source, GameObject* dropTarget, Vector2 to,
                   const std::shared_ptr<PointerEventData>& data);
};

}  // namespace engine
