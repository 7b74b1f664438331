/*
 * The three handlers share one template that looks up the matching interface on the target at the
 * time of each event, so a target may support just some of them.
 */
#include "ui/paging/DragEventForwarder.h"

namespace ui {

namespace {
template <class Handler, class Method>
void Forward(const engine::Ref<engine::Component>& target, Method method, engine::PointerEventData& data) {
  auto keep = target.lock();  // the handler may destroy it
  // The cast yields null both for a target that is gone and for one without this interface, so
  // either case drops the event.
  if (auto* handler = dynamic_cast<Handler*>(keep.get())) (handler->*method)(data);
}
}  // namespace

void DragEventForwarder::OnBeginDrag(engine::PointerEventData& e) {
  Forward<engine::IBeginDragHandler>(ForwardTarget, &engine::IBeginDragHandler::OnBeginDrag, e);
}
void DragEventForwarder::OnDrag(engine::PointerEventData& e) {
  Forward<engine::IDragHandler>(ForwardTarget, &engine::IDragHandler::OnDrag, e);
}
void DragEventForwarder::OnEndDrag(engine::PointerEventData& e) {
  Forward<engine::IEndDragHandler>(ForwardTarget, &engine::IEndDragHandler::OnEndDrag, e);
}

}  // namespace ui
