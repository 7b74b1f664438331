#include "ui/controls/SmallComponents.h"

#include "core/log/GameLog.h"
#include "engine/GameObject.h"
#include "ui/settings/UiSettings.h"

namespace ui {

void TrailClearer::Clear() {
  if (auto trail = Trail.lock()) trail->Clear();
}

void SelfDestroyer::Run() {
  if (!DestroyNow) return;
  if (auto go = gameObject().lock()) engine::Object::DestroyImmediate(go.get());
}

namespace {
void Line(std::string_view text) { core::GameLog::Instance()->Debug(text); }
}  // namespace

void DebugLogBehaviour::Awake() { Line(settings::kDebugLogAwake); }
void DebugLogBehaviour::OnEnable() { Line(settings::kDebugLogEnable); }
void DebugLogBehaviour::Start() { Line(settings::kDebugLogStart); }
void DebugLogBehaviour::OnDisable() { Line(settings::kDebugLogDisable); }
void DebugLogBehaviour::OnDestroy() { Line(settings::kDebugLogDestroy); }

}  // namespace ui
