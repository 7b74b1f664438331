#pragma once
// The tween library's easing curves: each maps the linear progress of one loop (0..1) to the
// eased progress. Unset stands for the library's default, OutQuad (DOTween::kDefaultEase).
#include <string_view>

namespace engine::tween {

enum class Ease {
  Unset,
  Linear,
  InSine, OutSine, InOutSine,
  InQuad, OutQuad, InOutQuad,
  InCubic, OutCubic, InOutCubic,
  InQuart, OutQuart, InOutQuart,
  InExpo, OutExpo, InOutExpo,
  InBack, OutBack, InOutBack,
  InElastic, OutElastic, InOutElastic,
  InBounce, OutBounce, InOutBounce,
};

// How a tween that runs more than once plays its later loops.
enum class LoopType { Restart, Yoyo, Incremental };

// The eased progress for linear progress t (clamped to 0..1). Ends map exactly: 0 -> 0, 1 -> 1.
float Evaluate(Ease ease, float t);

}  // namespace engine::tween
