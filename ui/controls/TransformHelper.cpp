#include "ui/controls/TransformHelper.h"

#include <string>

#include "engine/Debug.h"
#include "engine/NullReferenceError.h"
#include "ui/settings/UiSettings.h"

namespace ui {

using engine::RectTransform;
using engine::Transform;
using engine::Vector2;
using engine::Vector3;

namespace {

Transform* TransformOf(TransformHelper::GO go) { return go ? go->transform().get() : nullptr; }

Transform& Need(Transform* t) {
  if (!t) throw engine::NullReferenceError(std::string(settings::kHelperNoObject));
  return *t;
}

// The rect-transform check: null, with one error line, when the transform is not one.
RectTransform* Rect(Transform* t) {
  auto* r = dynamic_cast<RectTransform*>(t);
  if (!r) engine::Debug::LogError(settings::kHelperNotRectTransform);
  return r;
}

// The size operations' game-object form: the object's transform must be a rect transform.
RectTransform* NeedRect(TransformHelper::GO go) {
  auto* r = dynamic_cast<RectTransform*>(TransformOf(go));
  if (!r) throw engine::NullReferenceError(std::string(settings::kHelperNotRectTransform));
  return r;
}

void SetLocalAxis(Transform* t, int axis, float v) {
  Vector3 p = Need(t).localPosition();
  p[axis] = v;
  t->SetLocalPosition(p);
}
void SetWorldAxis(Transform* t, int axis, float v) {
  Vector3 p = Need(t).position();
  p[axis] = v;
  t->SetPosition(p);
}
void SetScaleAxis(Transform* t, int axis, float v) {
  Vector3 s = Need(t).localScale();
  s[axis] = v;
  t->SetLocalScale(s);
}
void SetEulerAxis(Transform* t, int axis, float v) {
  Vector3 e = Need(t).localEulerAngles();
  e[axis] = v;
  t->SetLocalEulerAngles(e);
}
void SetAnchoredAxis(Transform* t, int axis, float v) {
  if (auto* r = Rect(t)) {
    Vector2 p = r->anchoredPosition();
    p[axis] = v;
    r->SetAnchoredPosition(p);
  }
}
void SetAnchorMinAxis(Transform* t, int axis, float v) {
  if (auto* r = Rect(t)) {
    Vector2 a = r->anchorMin();
    a[axis] = v;
    r->SetAnchorMin(a);
  }
}
void SetAnchorMaxAxis(Transform* t, int axis, float v) {
  if (auto* r = Rect(t)) {
    Vector2 a = r->anchorMax();
    a[axis] = v;
    r->SetAnchorMax(a);
  }
}
void SetPivotAxis(Transform* t, int axis, float v) {
  if (auto* r = Rect(t)) {
    Vector2 p = r->pivot();
    p[axis] = v;
    r->SetPivot(p);
  }
}
RectTransform& NeedRect(RectTransform* r) {
  if (!r) throw engine::NullReferenceError(std::string(settings::kHelperNoObject));
  return *r;
}

}  // namespace

// The game-object forms take the object's transform.
#define GO_FORM_0(ret, name) \
  ret TransformHelper::name(GO go) { return name(TransformOf(go)); }
#define GO_FORM_1(name) \
  void TransformHelper::name(GO go, float a) { name(TransformOf(go), a); }
#define GO_FORM_2(name) \
  void TransformHelper::name(GO go, float a, float b) { name(TransformOf(go), a, b); }
#define GO_FORM_3(name) \
  void TransformHelper::name(GO go, float a, float b, float c) { name(TransformOf(go), a, b, c); }

void TransformHelper::SetActive(const engine::Component* component, bool active) {
  if (!component) throw engine::NullReferenceError(std::string(settings::kHelperNoObject));
  if (auto go = component->gameObject()) go->SetActive(active);
}

// ---- local position -----------------------------------------------------------------------------

void TransformHelper::SetLocalX(T t, float x) { SetLocalAxis(t, 0, x); }
void TransformHelper::SetLocalY(T t, float y) { SetLocalAxis(t, 1, y); }
void TransformHelper::SetLocalZ(T t, float z) { SetLocalAxis(t, 2, z); }
float TransformHelper::GetLocalX(T t) { return Need(t).localPosition().x; }
float TransformHelper::GetLocalY(T t) { return Need(t).localPosition().y; }
float TransformHelper::GetLocalZ(T t) { return Need(t).localPosition().z; }
void TransformHelper::AddLocalX(T t, float d) { SetLocalAxis(t, 0, GetLocalX(t) + d); }
void TransformHelper::AddLocalY(T t, float d) { SetLocalAxis(t, 1, GetLocalY(t) + d); }
void TransformHelper::AddLocalZ(T t, float d) { SetLocalAxis(t, 2, GetLocalZ(t) + d); }
void TransformHelper::SetLocalPosition(T t, float x, float y, float z) { Need(t).SetLocalPosition({x, y, z}); }
void TransformHelper::SetLocalXY(T t, float x, float y) { Need(t).SetLocalPosition({x, y, t->localPosition().z}); }
GO_FORM_1(SetLocalX)
GO_FORM_1(SetLocalY)
GO_FORM_1(SetLocalZ)
GO_FORM_0(float, GetLocalX)
GO_FORM_0(float, GetLocalY)
GO_FORM_0(float, GetLocalZ)
GO_FORM_1(AddLocalX)
GO_FORM_1(AddLocalY)
GO_FORM_1(AddLocalZ)
GO_FORM_3(SetLocalPosition)
GO_FORM_2(SetLocalXY)

// ---- world position -----------------------------------------------------------------------------

void TransformHelper::SetPositionX(T t, float x) { SetWorldAxis(t, 0, x); }
void TransformHelper::SetPositionY(T t, float y) { SetWorldAxis(t, 1, y); }
void TransformHelper::SetPositionZ(T t, float z) { SetWorldAxis(t, 2, z); }
float TransformHelper::GetPositionX(T t) { return Need(t).position().x; }
float TransformHelper::GetPositionY(T t) { return Need(t).position().y; }
float TransformHelper::GetPositionZ(T t) { return Need(t).position().z; }
void TransformHelper::SetPosition(T t, float x, float y, float z) { Need(t).SetPosition({x, y, z}); }
Vector3 TransformHelper::GetPosition(T t) { return Need(t).position(); }
GO_FORM_1(SetPositionX)
GO_FORM_1(SetPositionY)
GO_FORM_1(SetPositionZ)
GO_FORM_0(float, GetPositionX)
GO_FORM_0(float, GetPositionY)
GO_FORM_0(float, GetPositionZ)
GO_FORM_3(SetPosition)
GO_FORM_0(Vector3, GetPosition)

// ---- anchored position ----------------------------------------------------------------------------

void TransformHelper::SetAnchoredX(T t, float x) { SetAnchoredAxis(t, 0, x); }
void TransformHelper::SetAnchoredY(T t, float y) { SetAnchoredAxis(t, 1, y); }
float TransformHelper::GetAnchoredX(T t) {
  auto* r = Rect(t);
  return r ? r->anchoredPosition().x : 0;
}
float TransformHelper::GetAnchoredY(T t) {
  auto* r = Rect(t);
  return r ? r->anchoredPosition().y : 0;
}
void TransformHelper::AddAnchoredX(T t, float d) {
  if (auto* r = Rect(t)) r->SetAnchoredPosition(r->anchoredPosition() + Vector2{d, 0});
}
void TransformHelper::AddAnchoredY(T t, float d) {
  if (auto* r = Rect(t)) r->SetAnchoredPosition(r->anchoredPosition() + Vector2{0, d});
}
void TransformHelper::SetAnchoredPosition(T t, float x, float y) {
  if (auto* r = Rect(t)) r->SetAnchoredPosition({x, y});
}
GO_FORM_1(SetAnchoredX)
GO_FORM_1(SetAnchoredY)
GO_FORM_0(float, GetAnchoredX)
GO_FORM_0(float, GetAnchoredY)
GO_FORM_1(AddAnchoredX)
GO_FORM_1(AddAnchoredY)
GO_FORM_2(SetAnchoredPosition)

// ---- local scale --------------------------------------------------------------------------------

void TransformHelper::SetScaleX(T t, float x) { SetScaleAxis(t, 0, x); }
void TransformHelper::SetScaleY(T t, float y) { SetScaleAxis(t, 1, y); }
void TransformHelper::SetScaleZ(T t, float z) { SetScaleAxis(t, 2, z); }
float TransformHelper::GetScaleX(T t) { return Need(t).localScale().x; }
float TransformHelper::GetScaleY(T t) { return Need(t).localScale().y; }
float TransformHelper::GetScaleZ(T t) { return Need(t).localScale().z; }
void TransformHelper::SetLocalScale(T t, float x, float y, float z) { Need(t).SetLocalScale({x, y, z}); }
void TransformHelper::SetScale(T t, float s) { Need(t).SetLocalScale({s, s, s}); }
GO_FORM_1(SetScaleX)
GO_FORM_1(SetScaleY)
GO_FORM_1(SetScaleZ)
GO_FORM_0(float, GetScaleX)
GO_FORM_0(float, GetScaleY)
GO_FORM_0(float, GetScaleZ)
GO_FORM_3(SetLocalScale)
GO_FORM_1(SetScale)

// ---- local rotation -----------------------------------------------------------------------------

void TransformHelper::SetRotationX(T t, float d) { SetEulerAxis(t, 0, d); }
void TransformHelper::SetRotationY(T t, float d) { SetEulerAxis(t, 1, d); }
void TransformHelper::SetRotationZ(T t, float d) { SetEulerAxis(t, 2, d); }
float TransformHelper::GetRotationX(T t) { return Need(t).localEulerAngles().x; }
float TransformHelper::GetRotationY(T t) { return Need(t).localEulerAngles().y; }
float TransformHelper::GetRotationZ(T t) { return Need(t).localEulerAngles().z; }
GO_FORM_1(SetRotationX)
GO_FORM_1(SetRotationY)
GO_FORM_1(SetRotationZ)
GO_FORM_0(float, GetRotationX)
GO_FORM_0(float, GetRotationY)
GO_FORM_0(float, GetRotationZ)

// ---- anchors and pivot --------------------------------------------------------------------------

void TransformHelper::SetAnchorMinX(T t, float v) { SetAnchorMinAxis(t, 0, v); }
void TransformHelper::SetAnchorMinY(T t, float v) { SetAnchorMinAxis(t, 1, v); }
void TransformHelper::SetAnchorMaxX(T t, float v) { SetAnchorMaxAxis(t, 0, v); }
void TransformHelper::SetAnchorMaxY(T t, float v) { SetAnchorMaxAxis(t, 1, v); }
float TransformHelper::GetAnchorMinX(T t) {
  auto* r = Rect(t);
  return r ? r->anchorMin().x : 0;
}
float TransformHelper::GetAnchorMinY(T t) {
  auto* r = Rect(t);
  return r ? r->anchorMin().y : 0;
}
float TransformHelper::GetAnchorMaxX(T t) {
  auto* r = Rect(t);
  return r ? r->anchorMax().x : 0;
}
float TransformHelper::GetAnchorMaxY(T t) {
  auto* r = Rect(t);
  return r ? r->anchorMax().y : 0;
}
void TransformHelper::SetAnchors(T t, float minX, float minY, float maxX, float maxY) {
  if (auto* r = Rect(t)) {
    r->SetAnchorMin({minX, minY});
    r->SetAnchorMax({maxX, maxY});
  }
}
void TransformHelper::SetAnchors(GO go, float minX, float minY, float maxX, float maxY) {
  SetAnchors(TransformOf(go), minX, minY, maxX, maxY);
}
void TransformHelper::SetPivotX(T t, float v) { SetPivotAxis(t, 0, v); }
void TransformHelper::SetPivotY(T t, float v) { SetPivotAxis(t, 1, v); }
float TransformHelper::GetPivotX(T t) {
  auto* r = Rect(t);
  return r ? r->pivot().x : 0;
}
float TransformHelper::GetPivotY(T t) {
  auto* r = Rect(t);
  return r ? r->pivot().y : 0;
}
void TransformHelper::SetPivot(T t, float x, float y) {
  if (auto* r = Rect(t)) r->SetPivot({x, y});
}
GO_FORM_1(SetAnchorMinX)
GO_FORM_1(SetAnchorMinY)
GO_FORM_1(SetAnchorMaxX)
GO_FORM_1(SetAnchorMaxY)
GO_FORM_0(float, GetAnchorMinX)
GO_FORM_0(float, GetAnchorMinY)
GO_FORM_0(float, GetAnchorMaxX)
GO_FORM_0(float, GetAnchorMaxY)
GO_FORM_1(SetPivotX)
GO_FORM_1(SetPivotY)
GO_FORM_0(float, GetPivotX)
GO_FORM_0(float, GetPivotY)
GO_FORM_2(SetPivot)

#undef GO_FORM_0
#undef GO_FORM_1
#undef GO_FORM_2
#undef GO_FORM_3

// ---- size ---------------------------------------------------------------------------------------

void TransformHelper::SetSize(RT rect, float w, float h) {
  RectTransform& r = NeedRect(rect);
  auto parent = dynamic_cast<RectTransform*>(r.parent().get());
  const Vector2 p = parent ? parent->rect().size() : Vector2{};
  const Vector2 amin = r.anchorMin(), amax = r.anchorMax();
  // A stretching axis already gets the parent's share of the size from its anchors.
  if (amin.x != amax.x) w -= p.x * (amax.x - amin.x);
  if (amin.y != amax.y) h -= p.y * (amax.y - amin.y);
  r.SetSizeDelta({w, h});
}
float TransformHelper::GetWidth(RT rect) { return rect ? rect->rect().width : 0; }
float TransformHelper::GetHeight(RT rect) { return rect ? rect->rect().height : 0; }
void TransformHelper::SetWidth(RT rect, float w) { SetSize(rect, w, GetHeight(&NeedRect(rect))); }
void TransformHelper::SetHeight(RT rect, float h) { SetSize(rect, GetWidth(&NeedRect(rect)), h); }
void TransformHelper::SetSize(GO go, float w, float h) { SetSize(NeedRect(go), w, h); }
void TransformHelper::SetWidth(GO go, float w) { SetWidth(NeedRect(go), w); }
void TransformHelper::SetHeight(GO go, float h) { SetHeight(NeedRect(go), h); }
float TransformHelper::GetWidth(GO go) { return GetWidth(dynamic_cast<RectTransform*>(TransformOf(go))); }
float TransformHelper::GetHeight(GO go) { return GetHeight(dynamic_cast<RectTransform*>(TransformOf(go))); }

// ---- insets -------------------------------------------------------------------------------------

void TransformHelper::SetLeft(RT rect, float v) {
  RectTransform& r = NeedRect(rect);
  r.SetOffsetMin({v, r.offsetMin().y});
}
void TransformHelper::SetBottom(RT rect, float v) {
  RectTransform& r = NeedRect(rect);
  r.SetOffsetMin({r.offsetMin().x, v});
}
void TransformHelper::SetRight(RT rect, float v) {
  RectTransform& r = NeedRect(rect);
  r.SetOffsetMax({-v, r.offsetMax().y});
}
void TransformHelper::SetTop(RT rect, float v) {
  RectTransform& r = NeedRect(rect);
  r.SetOffsetMax({r.offsetMax().x, -v});
}

// ---- hierarchy ----------------------------------------------------------------------------------

engine::Ref<Transform> TransformHelper::GetChildAt(const Transform* t, int index) {
  if (!t || index < 0 || index >= t->childCount()) return {};
  return t->GetChild(index);
}

void TransformHelper::SetParent(T child, T parent, bool worldPositionStays) {
  if (!child) {
    engine::Debug::LogError(settings::kHelperMissingChildTransform);
    return;
  }
  child->SetParent(engine::Ref<Transform>::FromRaw(parent), worldPositionStays);
}
void TransformHelper::SetParent(GO child, T parent, bool worldPositionStays) {
  if (!child) {
    engine::Debug::LogError(settings::kHelperMissingChildObject);
    return;
  }
  SetParent(TransformOf(child), parent, worldPositionStays);
}
void TransformHelper::SetParent(T child, GO parent, bool worldPositionStays) {
  if (!child) {
    engine::Debug::LogError(settings::kHelperMissingChildTransform);
    return;
  }
  if (!parent) {
    engine::Debug::LogError(settings::kHelperMissingParentObject);
    return;
  }
  SetParent(child, TransformOf(parent), worldPositionStays);
}
void TransformHelper::SetParent(GO child, GO parent, bool worldPositionStays) {
  if (!child) {
    engine::Debug::LogError(settings::kHelperMissingChildObject);
    return;
  }
  SetParent(TransformOf(child), parent, worldPositionStays);
}

// ---- UI -----------------------------------------------------------------------------------------

void TransformHelper::SetNumberText(engine::Text* text, long long value) {
  if (!text) throw engine::NullReferenceError(std::string(settings::kHelperNoObject));
  text->text = std::to_string(value);
}

void TransformHelper::SetAlpha(engine::Graphic* graphic, float alpha) {
  if (!graphic) throw engine::NullReferenceError(std::string(settings::kHelperNoObject));
  graphic->color.a = alpha;
}

// ---- tween shortcuts ----

namespace {
template <class C>
engine::Ref<C> NeedRef(C* c) {
  if (!c) throw engine::NullReferenceError(std::string(settings::kHelperNoObject));
  return engine::Ref<C>::FromRaw(c);
}
}  // namespace

namespace tw = engine::tween;

TransformHelper::TweenRef TransformHelper::PunchX(T t, float amount, float duration, int vibrato, float elasticity,
                                                  bool snapping) {
  return tw::DOPunchPosition(NeedRef(t), {amount, 0, 0}, duration, vibrato, elasticity, snapping);
}

TransformHelper::TweenRef TransformHelper::PunchY(T t, float amount, float duration, int vibrato, float elasticity,
                                                  bool snapping) {
  return tw::DOPunchPosition(NeedRef(t), {0, amount, 0}, duration, vibrato, elasticity, snapping);
}

TransformHelper::TweenRef TransformHelper::PunchScaleXY(T t, float x, float y, float duration, int vibrato,
                                                        float elasticity) {
  return tw::DOPunchScale(NeedRef(t), {x, y, 0}, duration, vibrato, elasticity);
}

TransformHelper::TweenRef TransformHelper::ShakeScaleXY(T t, float x, float y, float duration, int vibrato,
                                                        float randomness, bool fadeOut) {
  return tw::DOShakeScale(NeedRef(t), duration, {x, y, 0}, vibrato, randomness, fadeOut);
}

TransformHelper::TweenRef TransformHelper::TweenScaleXY(T t, float x, float y, float duration) {
  return tw::DOScale(NeedRef(t), {x, y, 0}, duration);
}

TransformHelper::TweenRef TransformHelper::TweenWidth(RT r, float value, float duration, bool snapping) {
  auto rt = NeedRef(r);
  return tw::DOSizeDelta(rt, {value, rt->sizeDelta().y}, duration, snapping);
}

TransformHelper::TweenRef TransformHelper::TweenHeight(RT r, float value, float duration, bool snapping) {
  auto rt = NeedRef(r);
  return tw::DOSizeDelta(rt, {rt->sizeDelta().x, value}, duration, snapping);
}

TransformHelper::TweenRef TransformHelper::TweenSize(RT r, float width, float height, float duration) {
  return tw::DOSizeDelta(NeedRef(r), {width, height}, duration);
}

TransformHelper::TweenRef TransformHelper::TweenAlpha(engine::Graphic* graphic, float alpha, float duration) {
  auto g = NeedRef(graphic);
  engine::Color c = g->color;
  return tw::DOColor(g, {c.r, c.g, c.b, alpha}, duration);
}

TransformHelper::TweenRef TransformHelper::TweenText(engine::Text* text, std::string value, float duration) {
  return tw::DOText(NeedRef(text), std::move(value), duration, true);
}

}  // namespace ui
