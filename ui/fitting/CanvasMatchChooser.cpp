/*
 * Awake looks up the scaler and then applies the choice, which compares the screen's aspect ratio
 * with the reference's.
 */
#include "ui/fitting/CanvasMatchChooser.h"

#include "engine/GameObject.h"
#include "engine/NullReferenceError.h"
#include "engine/Screen.h"

namespace ui {

// With a 1080 x 1920 reference, a 1080 x 2340 screen compares 2073600 with 2527200 and gives 0,
// while 1080 x 1440 compares 2073600 with 1555200 and gives 1. Equal shapes give 0.
float CanvasMatchChooser::ChooseMatch(int screenWidth, int screenHeight, engine::Vector2 reference) {
  // Cross-multiplied, so a zero size never divides.
  return reference.y * static_cast<float>(screenWidth) > reference.x * static_cast<float>(screenHeight) ? 1.0f : 0.0f;
}

void CanvasMatchChooser::Awake() {
  auto go = gameObject();
  Scaler = go ? go->GetComponent<engine::CanvasScaler>() : engine::Ref<engine::CanvasScaler>();
  Apply();
}

void CanvasMatchChooser::Apply() {
  auto scaler = Scaler.lock();
  if (!scaler) throw engine::NullReferenceError("CanvasMatchChooser: no CanvasScaler on its object");
  scaler->screenMatchMode = engine::CanvasScaler::ScreenMatchMode::MatchWidthOrHeight;
  scaler->matchWidthOrHeight = ChooseMatch(engine::Screen::width(), engine::Screen::height(), scaler->referenceResolution);
}

}  // namespace ui
