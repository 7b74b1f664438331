// The tween library for scripts, as the binding kit gives a library's extension methods: the
// shortcuts are methods of the objects they tween (transform:DOMoveX(300, 2, true),
// image:DOFade(0, 1), rectTransform:DOSizeDelta(Vector2.New(10, 20), 0.5)); each returns the
// Tween, whose settings chain (tween:SetEase(Ease.Linear):SetLoops(2):OnComplete(fn)).
// DOTween.Kill(target[, complete]), DOTween.KillAll([complete]), DOTween.Sequence(),
// DOTween.IsTweening(target), DOTween.TotalPlayingTweens(); enum tables Ease, LoopType, RotateMode.
#include <functional>
#include <memory>
#include <optional>

#include "engine/Transform.h"
#include "engine/tween/DOTween.h"
#include "engine/tween/TweenShortcuts.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "luakit/Binder.h"
#include "luakit/bind/EngineBindings.h"

namespace luakit::bind {

namespace {
using namespace engine;
using namespace engine::tween;
using TweenPtr = std::shared_ptr<Tween>;

TweenPtr Self(Tween& t) { return t.shared_from_this(); }

void RegisterEnums(ScriptState& state) {
  Enum<Ease>(state, "Ease")
      .Value("Unset", Ease::Unset).Value("Linear", Ease::Linear)
      .Value("InSine", Ease::InSine).Value("OutSine", Ease::OutSine).Value("InOutSine", Ease::InOutSine)
      .Value("InQuad", Ease::InQuad).Value("OutQuad", Ease::OutQuad).Value("InOutQuad", Ease::InOutQuad)
      .Value("InCubic", Ease::InCubic).Value("OutCubic", Ease::OutCubic).Value("InOutCubic", Ease::InOutCubic)
      .Value("InQuart", Ease::InQuart).Value("OutQuart", Ease::OutQuart).Value("InOutQuart", Ease::InOutQuart)
      .Value("InExpo", Ease::InExpo).Value("OutExpo", Ease::OutExpo).Value("InOutExpo", Ease::InOutExpo)
      .Value("InBack", Ease::InBack).Value("OutBack", Ease::OutBack).Value("InOutBack", Ease::InOutBack)
      .Value("InElastic", Ease::InElastic).Value("OutElastic", Ease::OutElastic)
      .Value("InOutElastic", Ease::InOutElastic)
      .Value("InBounce", Ease::InBounce).Value("OutBounce", Ease::OutBounce).Value("InOutBounce", Ease::InOutBounce);
  Enum<LoopType>(state, "LoopType")
      .Value("Restart", LoopType::Restart)
      .Value("Yoyo", LoopType::Yoyo)
      .Value("Incremental", LoopType::Incremental);
  Enum<RotateMode>(state, "RotateMode").Value("Fast", RotateMode::Fast).Value("FastBeyond360", RotateMode::FastBeyond360);
}

void RegisterTweens(ScriptState& state) {
  Class<Tween>(state, "Tween")
      .Method("SetEase", [](Tween& t, Ease e) { return Self(t.SetEase(e)); })
      .Method("SetLoops", [](Tween& t, int loops, std::optional<LoopType> type) {
        return Self(t.SetLoops(loops, type.value_or(LoopType::Restart)));
      })
      .Method("SetDelay", [](Tween& t, float s) { return Self(t.SetDelay(s)); })
      .Method("OnComplete", [](Tween& t, std::function<void()> f) { return Self(t.OnComplete(std::move(f))); })
      .Method("OnKill", [](Tween& t, std::function<void()> f) { return Self(t.OnKill(std::move(f))); })
      .Method("Kill", [](Tween& t, std::optional<bool> complete) { t.Kill(complete.value_or(false)); })
      .Method("Complete", &Tween::Complete)
      .Method("Pause", &Tween::Pause)
      .Method("Play", &Tween::Play)
      .Method("IsActive", &Tween::IsActive)
      .Method("IsPlaying", &Tween::IsPlaying)
      .Method("IsComplete", &Tween::IsComplete)
      .Method("Duration", [](const Tween& t, std::optional<bool> includeLoops) { return t.Duration(includeLoops.value_or(true)); })
      .Method("Elapsed", &Tween::Elapsed);
  Class<Sequence>(state, "Sequence")
      .Base<Tween>()
      .Method("Append", [](Sequence& s, const TweenPtr& t) { return Self(s.Append(t)); })
      .Method("AppendInterval", [](Sequence& s, float seconds) { return Self(s.AppendInterval(seconds)); });
  ModuleBuilder(state, "DOTween")
      .Function("Kill", [](Ref<Object> target, std::optional<bool> complete) {
        return DOTween::Kill(target.get(), complete.value_or(false));
      })
      .Function("KillAll", [](std::optional<bool> complete) { return DOTween::KillAll(complete.value_or(false)); })
      .Function("Sequence", [] { return DOTween::Sequence(); })
      .Function("IsTweening", [](Ref<Object> target) { return DOTween::IsTweening(target.get()); })
      .Function("TotalPlayingTweens", [] { return DOTween::TotalPlayingTweens(); });
}

void RegisterShortcuts(ScriptState& state) {
  using T = Ref<Transform>;
  auto self = [](Transform& t) { return T::FromRaw(&t); };
  Class<Transform>(state, "Transform")
      .Method("DOMoveX", [=](Transform& t, float to, float d, std::optional<bool> snap) -> TweenPtr {
        return DOMoveX(self(t), to, d, snap.value_or(false));
      })
      .Method("DOMoveY", [=](Transform& t, float to, float d, std::optional<bool> snap) -> TweenPtr {
        return DOMoveY(self(t), to, d, snap.value_or(false));
      })
      .Method("DORotate", [=](Transform& t, Vector3 to, float d, std::optional<RotateMode> mode) -> TweenPtr {
        return DORotate(self(t), to, d, mode.value_or(RotateMode::Fast));
      })
      .Method("DOScale", [=](Transform& t, Vector3 to, float d) -> TweenPtr { return DOScale(self(t), to, d); })
      .Method("DOScale", [=](Transform& t, float to, float d) -> TweenPtr { return DOScale(self(t), {to, to, to}, d); })
      .Method("DOPunchPosition",
              [=](Transform& t, Vector3 punch, float d, std::optional<int> vibrato, std::optional<float> elasticity,
                  std::optional<bool> snap) -> TweenPtr {
                return DOPunchPosition(self(t), punch, d, vibrato.value_or(10), elasticity.value_or(1),
                                       snap.value_or(false));
              })
      .Method("DOPunchScale",
              [=](Transform& t, Vector3 punch, float d, std::optional<int> vibrato,
                  std::optional<float> elasticity) -> TweenPtr {
                return DOPunchScale(self(t), punch, d, vibrato.value_or(10), elasticity.value_or(1));
              })
      .Method("DOShakeScale",
              [=](Transform& t, float d, Vector3 strength, std::optional<int> vibrato, std::optional<float> randomness,
                  std::optional<bool> fadeOut) -> TweenPtr {
                return DOShakeScale(self(t), d, strength, vibrato.value_or(10), randomness.value_or(90),
                                    fadeOut.value_or(true));
              });
  Class<RectTransform>(state, "RectTransform")
      .Method("DOSizeDelta", [](RectTransform& rt, Vector2 to, float d, std::optional<bool> snap) -> TweenPtr {
        return DOSizeDelta(Ref<RectTransform>::FromRaw(&rt), to, d, snap.value_or(false));
      });
  Class<Image>(state, "Image")
      .Method("DOFade", [](Image& g, float alpha, float d) -> TweenPtr {
        return DOFade(Ref<Graphic>(Ref<Image>::FromRaw(&g)), alpha, d);
      })
      .Method("DOColor", [](Image& g, Color to, float d) -> TweenPtr {
        return DOColor(Ref<Graphic>(Ref<Image>::FromRaw(&g)), to, d);
      });
}
}  // namespace

void RegisterTween(ScriptState& state) {
  RegisterEnums(state);
  RegisterTweens(state);
  RegisterShortcuts(state);
}

}  // namespace luakit::bind
