#pragma once
// One-line operations on engine objects for the host's C++ code (not bound for scripts): read,
// set or add to one axis of a position, scale, rotation, anchor or pivot; sizes that respect
// anchors; inset setters; re-parenting with checks. Most come as a pair: a game-object form
// (its transform is used) and a transform form. Setters replace one component and keep the
// others; adders add to the current value.
//
// Missing objects: the anchored-position, anchor and pivot operations check that the transform
// is a RectTransform and otherwise log one error line and do nothing (getters answer 0); the
// size getters answer 0 without a rect transform; SetParent logs and returns. Every other
// operation given no object throws engine::NullReferenceError, as the engine does.
//
// Tween shortcuts start a tween of the tween library (engine/tween/) and return it, so the caller
// can chain settings on it; given no object they throw engine::NullReferenceError.
#include <memory>
#include <string>

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Math.h"
#include "engine/Transform.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/tween/TweenShortcuts.h"
#include "engine/ui/Text.h"

namespace ui {

class TransformHelper {
 public:
  using GO = const engine::GameObject*;
  using T = engine::Transform*;
  using RT = engine::RectTransform*;

  // The component's game object set active or inactive.
  static void SetActive(const engine::Component* component, bool active);

  // ---- local position ----
  static void SetLocalX(GO go, float x);
  static void SetLocalX(T t, float x);
  static void SetLocalY(GO go, float y);
  static void SetLocalY(T t, float y);
  static void SetLocalZ(GO go, float z);
  static void SetLocalZ(T t, float z);
  static float GetLocalX(GO go);
  static float GetLocalX(T t);
  static float GetLocalY(GO go);
  static float GetLocalY(T t);
  static float GetLocalZ(GO go);
  static float GetLocalZ(T t);
  static void AddLocalX(GO go, float dx);
  static void AddLocalX(T t, float dx);
  static void AddLocalY(GO go, float dy);
  static void AddLocalY(T t, float dy);
  static void AddLocalZ(GO go, float dz);
  static void AddLocalZ(T t, float dz);
  static void SetLocalPosition(GO go, float x, float y, float z);
  static void SetLocalPosition(T t, float x, float y, float z);
  static void SetLocalXY(GO go, float x, float y);  // z kept
  static void SetLocalXY(T t, float x, float y);

  // ---- world position ----
  static void SetPositionX(GO go, float x);
  static void SetPositionX(T t, float x);
  static void SetPositionY(GO go, float y);
  static void SetPositionY(T t, float y);
  static void SetPositionZ(GO go, float z);
  static void SetPositionZ(T t, float z);
  static float GetPositionX(GO go);
  static float GetPositionX(T t);
  static float GetPositionY(GO go);
  static float GetPositionY(T t);
  static float GetPositionZ(GO go);
  static float GetPositionZ(T t);
  static void SetPosition(GO go, float x, float y, float z);
  static void SetPosition(T t, float x, float y, float z);
  static engine::Vector3 GetPosition(GO go);
  static engine::Vector3 GetPosition(T t);

  // ---- anchored position (rect transforms) ----
  static void SetAnchoredX(GO go, float x);
  static void SetAnchoredX(T t, float x);
  static void SetAnchoredY(GO go, float y);
  static void SetAnchoredY(T t, float y);
  static float GetAnchoredX(GO go);
  static float GetAnchoredX(T t);
  static float GetAnchoredY(GO go);
  static float GetAnchoredY(T t);
  static void AddAnchoredX(GO go, float dx);
  static void AddAnchoredX(T t, float dx);
  static void AddAnchoredY(GO go, float dy);
  static void AddAnchoredY(T t, float dy);
  static void SetAnchoredPosition(GO go, float x, float y);
  static void SetAnchoredPosition(T t, float x, float y);

  // ---- local scale ----
  static void SetScaleX(GO go, float x);
  static void SetScaleX(T t, float x);
  static void SetScaleY(GO go, float y);
  static void SetScaleY(T t, float y);
  static void SetScaleZ(GO go, float z);
  static void SetScaleZ(T t, float z);
  static float GetScaleX(GO go);
  static float GetScaleX(T t);
  static float GetScaleY(GO go);
  static float GetScaleY(T t);
  static float GetScaleZ(GO go);
  static float GetScaleZ(T t);
  static void SetLocalScale(GO go, float x, float y, float z);
  static void SetLocalScale(T t, float x, float y, float z);
  static void SetScale(GO go, float s);  // all three components
  static void SetScale(T t, float s);

  // ---- local rotation, Euler angles in degrees ----
  static void SetRotationX(GO go, float degrees);
  static void SetRotationX(T t, float degrees);
  static void SetRotationY(GO go, float degrees);
  static void SetRotationY(T t, float degrees);
  static void SetRotationZ(GO go, float degrees);
  static void SetRotationZ(T t, float degrees);
  static float GetRotationX(GO go);
  static float GetRotationX(T t);
  static float GetRotationY(GO go);
  static float GetRotationY(T t);
  static float GetRotationZ(GO go);
  static float GetRotationZ(T t);

  // ---- anchors and pivot (rect transforms) ----
  static void SetAnchorMinX(GO go, float v);
  static void SetAnchorMinX(T t, float v);
  static void SetAnchorMinY(GO go, float v);
  static void SetAnchorMinY(T t, float v);
  static void SetAnchorMaxX(GO go, float v);
  static void SetAnchorMaxX(T t, float v);
  static void SetAnchorMaxY(GO go, float v);
  static void SetAnchorMaxY(T t, float v);
  static float GetAnchorMinX(GO go);
  static float GetAnchorMinX(T t);
  static float GetAnchorMinY(GO go);
  static float GetAnchorMinY(T t);
  static float GetAnchorMaxX(GO go);
  static float GetAnchorMaxX(T t);
  static float GetAnchorMaxY(GO go);
  static float GetAnchorMaxY(T t);
  static void SetAnchors(GO go, float minX, float minY, float maxX, float maxY);
  static void SetAnchors(T t, float minX, float minY, float maxX, float maxY);
  static void SetPivotX(GO go, float v);
  static void SetPivotX(T t, float v);
  static void SetPivotY(GO go, float v);
  static void SetPivotY(T t, float v);
  static float GetPivotX(GO go);
  static float GetPivotX(T t);
  static float GetPivotY(GO go);
  static float GetPivotY(T t);
  static void SetPivot(GO go, float x, float y);
  static void SetPivot(T t, float x, float y);

  // ---- size: the rect ends up width x height whether or not its anchors stretch ----
  static void SetWidth(GO go, float width);
  static void SetWidth(RT rect, float width);
  static void SetHeight(GO go, float height);
  static void SetHeight(RT rect, float height);
  static float GetWidth(GO go);
  static float GetWidth(RT rect);
  static float GetHeight(GO go);
  static float GetHeight(RT rect);
  static void SetSize(GO go, float width, float height);
  static void SetSize(RT rect, float width, float height);

  // ---- insets: left and bottom set offset-min, right and top offset-max (negated) ----
  static void SetLeft(RT rect, float value);
  static void SetRight(RT rect, float value);
  static void SetTop(RT rect, float value);
  static void SetBottom(RT rect, float value);

  // ---- hierarchy ----
  // The child at index; null for a missing transform or an index out of range.
  static engine::Ref<engine::Transform> GetChildAt(const engine::Transform* t, int index);
  // The engine's set-parent with the flag. A missing child, or a missing parent game object,
  // is one error line; a missing parent transform moves the child to the scene root.
  static void SetParent(GO child, T parent, bool worldPositionStays);
  static void SetParent(T child, T parent, bool worldPositionStays);
  static void SetParent(GO child, GO parent, bool worldPositionStays);
  static void SetParent(T child, GO parent, bool worldPositionStays);

  // ---- UI ----
  static void SetNumberText(engine::Text* text, long long value);
  static void SetAlpha(engine::Graphic* graphic, float alpha);  // red, green and blue kept

  // ---- tween shortcuts ----
  using TweenRef = std::shared_ptr<engine::tween::Tweener>;
  // The position punched along (amount, 0, 0) / (0, amount, 0).
  static TweenRef PunchX(T t, float amount, float duration, int vibrato, float elasticity, bool snapping);
  static TweenRef PunchY(T t, float amount, float duration, int vibrato, float elasticity, bool snapping);
  static TweenRef PunchScaleXY(T t, float x, float y, float duration, int vibrato, float elasticity);
  static TweenRef ShakeScaleXY(T t, float x, float y, float duration, int vibrato, float randomness, bool fadeOut);
  static TweenRef TweenScaleXY(T t, float x, float y, float duration);  // to (x, y, 0)
  // Size delta to (value, current y) / (current x, value).
  static TweenRef TweenWidth(RT r, float value, float duration, bool snapping);
  static TweenRef TweenHeight(RT r, float value, float duration, bool snapping);
  static TweenRef TweenSize(RT r, float width, float height, float duration);
  static TweenRef TweenAlpha(engine::Graphic* graphic, float alpha, float duration);  // colour kept
  static TweenRef TweenText(engine::Text* text, std::string value, float duration);  // rich text, no scrambling
};

}  // namespace ui
