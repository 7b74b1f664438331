/*
 * The vertices are read by index twice, first for the lowest and highest y, then to be recoloured,
 * so the helper's triangles stay untouched.
 */
#include "ui/effects/VerticalGradientEffect.h"

#include "ui/effects/GradientColor.h"

namespace ui {

void VerticalGradientEffect::ModifyMesh(engine::VertexHelper& vh) {
  const int count = vh.currentVertCount();
  if (!isActiveAndEnabled() || count == 0) return;
  engine::UIVertex v;
  // Seeding from vertex 0 needs the count check above and keeps the pivot out of the span.
  vh.PopulateUIVertex(v, 0);
  float minY = v.position.y, maxY = v.position.y;
  for (int i = 1; i < count; ++i) {
    vh.PopulateUIVertex(v, i);
    if (v.position.y > maxY)
      maxY = v.position.y;
    else if (v.position.y < minY)
      minY = v.position.y;
  }
  for (int i = 0; i < count; ++i) {
    vh.PopulateUIVertex(v, i);
    v.color = LerpColor32(BottomColor, TopColor, SpanRatio(v.position.y, minY, maxY));
    // v is a copy, so the new colour must be written back.
    vh.SetUIVertex(v, i);
  }
}

}  // namespace ui
