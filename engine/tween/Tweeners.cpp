#include "engine/tween/Tweeners.h"

#include <algorithm>
#include <numbers>

#include "engine/Random.h"

namespace engine::tween {

namespace {
Vector3 Scaled(Vector3 v, float s) { return {v.x * s, v.y * s, v.z * s}; }

// Splits a text into characters (UTF-8 sequences) and, with rich text, whole tags.
std::vector<std::pair<std::string, bool>> Units(const std::string& text, bool richText) {
  std::vector<std::pair<std::string, bool>> out;
  for (size_t i = 0; i < text.size();) {
    if (richText && text[i] == '<') {
      size_t close = text.find('>', i);
      if (close != std::string::npos) {
        out.emplace_back(text.substr(i, close - i + 1), true);
        i = close + 1;
        continue;
      }
    }
    size_t n = 1;
    while (i + n < text.size() && (static_cast<unsigned char>(text[i + n]) & 0xC0) == 0x80) ++n;
    out.emplace_back(text.substr(i, n), false);
    i += n;
  }
  return out;
}
}  // namespace

OffsetTweener::Shape PunchShape(Vector3 punch, int vibrato, float elasticity) {
  const float swings = static_cast<float>(std::max(1, vibrato));
  elasticity = std::clamp(elasticity, 0.0f, 1.0f);
  return [=](float t) {
    float s = std::sin(t * swings * std::numbers::pi_v<float>);
    if (s < 0) s *= elasticity;
    return Scaled(punch, s * (1 - t));
  };
}

OffsetTweener::Shape ShakeShape(float duration, Vector3 strength, int vibrato, float randomness, bool fadeOut) {
  const int jolts = std::max(1, static_cast<int>(std::lround(std::max(0.0f, duration) * std::max(0, vibrato))));
  const float mix = std::clamp(randomness, 0.0f, 180.0f) / 180.0f;
  // Key offsets at progress i / (jolts + 1); the last key is the start again.
  std::vector<Vector3> keys{Vector3{}};
  for (int i = 1; i <= jolts; ++i) {
    float sign = (i % 2 == 1) ? 1.0f : -1.0f;
    float fade = fadeOut ? 1.0f - static_cast<float>(i - 1) / static_cast<float>(jolts) : 1.0f;
    auto axis = [&](float s) {
      float r = Random::Range(-1.0f, 1.0f);
      return s * fade * ((1 - mix) * sign + mix * r);
    };
    float x = axis(strength.x), y = axis(strength.y), z = axis(strength.z);
    keys.push_back({x, y, z});
  }
  keys.push_back(Vector3{});
  return [keys](float t) {
    float pos = std::clamp(t, 0.0f, 1.0f) * static_cast<float>(keys.size() - 1);
    size_t i = std::min(static_cast<size_t>(pos), keys.size() - 2);
    return Lerp(keys[i], keys[i + 1], pos - static_cast<float>(i));
  };
}

void ShortestRotationTweener::Startup() {
  ValueTweener<Vector3>::Startup();
  auto turn = [](float from, float to) {
    float d = std::remainder(to - from, 360.0f);  // -180..180
    return from + d;
  };
  end_ = {turn(start_.x, end_.x), turn(start_.y, end_.y), turn(start_.z, end_.z)};
}

TextTweener::TextTweener(std::function<std::string()> getter, std::function<void(std::string)> setter,
                         std::string end, double duration, bool richText, Ease ease)
    : Tweener(duration, ease), getter_(std::move(getter)), setter_(std::move(setter)), richText_(richText) {
  end_ = Units(end, richText);
  for (auto& [unit, tag] : end_)
    if (!tag) ++endChars_;
}

void TextTweener::Startup() { start_ = Units(getter_(), richText_); }

void TextTweener::Apply(float eased, int) {
  const size_t shown = static_cast<size_t>(std::round(std::clamp(eased, 0.0f, 1.0f) * static_cast<float>(endChars_)));
  std::string out;
  size_t chars = 0;
  for (auto& [unit, tag] : end_) {
    if (!tag && chars == shown) break;
    out += unit;
    if (!tag) ++chars;
  }
  // What is left of the start text, which goes at its own rate, so that the end text stands
  // alone at the end (its tags are left out).
  size_t startChars = 0;
  for (auto& [unit, tag] : start_)
    if (!tag) ++startChars;
  const size_t gone = static_cast<size_t>(std::round(std::clamp(eased, 0.0f, 1.0f) * static_cast<float>(startChars)));
  size_t skipped = 0;
  for (auto& [unit, tag] : start_) {
    if (tag) continue;
    if (skipped++ < gone) continue;
    out += unit;
  }
  setter_(std::move(out));
}

}  // namespace engine::tween
