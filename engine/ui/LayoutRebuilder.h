#pragma once
// The layout pass: the frame's layout step (after the canvases take the screen's size) rebuilds
// the tree of every enabled root canvas. A rebuild runs four passes over the active objects
// under a root: horizontal sizes bottom-up (children before parents, since a group's size is
// its children's), then horizontal placement top-down (a content size fitter sizes its own
// object before the group on it places the children), then the same two for the vertical axis.
// Only enabled components take part. Installed for the current player by the first enabled
// layout group or fitter.
#include "engine/ui/RectTransform.h"

namespace engine {

class LayoutRebuilder {
 public:
  // Lays out the tree under layoutRoot now (for tests and scripts that read sizes at once).
  static void ForceRebuildLayoutImmediate(RectTransform& layoutRoot);
  // What the frame's layout step does: every enabled root canvas's tree.
  static void RebuildAll();
  // Adds the layout step to the current player's canvas stage (once).
  static void EnsureInstalled();
};

}  // namespace engine
