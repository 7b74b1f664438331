/*
 * Two passes run over an unpacked copy of the mesh: the first finds the extent of the positions,
 * the second colours every vertex by its place in that extent. The copy then replaces the helper's
 * content.
 */
#include "ui/effects/GradientEffect.h"

#include <string>
#include <vector>

#include "core/log/GameLog.h"
#include "ui/effects/GradientColor.h"
#include "ui/settings/UiSettings.h"

namespace ui {

void GradientEffect::ModifyMesh(engine::VertexHelper& vh) {
  if (!isActiveAndEnabled()) return;
  std::vector<engine::UIVertex> stream;
  vh.GetUIVertexStream(stream);
  core::GameLog::Instance()->Debug(std::string(settings::kGradientVertexCount) + std::to_string(stream.size()));
  // Starting at 0 keeps the pivot inside the span: vertices with x from 20 to 100 give a span of 0
  // to 100, not 20 to 100.
  float minX = 0, maxX = 0, minY = 0, maxY = 0;
  for (const auto& v : stream) {
    if (v.position.x > maxX)
      maxX = v.position.x;
    else if (v.position.x < minX)
      minX = v.position.x;
    if (v.position.y > maxY)
      maxY = v.position.y;
    else if (v.position.y < minY)
      minY = v.position.y;
  }
  for (auto& v : stream) {
    if (Horizontal) v.color = LerpColor32(LeftColor, RightColor, SpanRatio(v.position.x, minX, maxX));
    if (Vertical) v.color = LerpColor32(BottomColor, TopColor, SpanRatio(v.position.y, minY, maxY));
  }
  // The stream is added to what the helper holds, so the old vertices must go first.
  vh.Clear();
  vh.AddUIVertexTriangleStream(stream);
}

}  // namespace ui
