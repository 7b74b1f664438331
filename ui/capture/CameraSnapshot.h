#pragma once
// Turns what a camera sees into a JPEG picture that scripts save or share. The component sits on
// a camera object; each snapshot renders that camera once into an off-screen texture of the
// screen's size, cuts out the largest centred area with the aspect ratio of ReferenceSize
// (1280 x 720 unless a CanvasScaler on the object or below it gives its reference resolution,
// which then stays) and encodes it. The camera's target texture and the engine's active render
// texture are put back as they were on every path, a failed render included. Files are written
// only under the data root. Main thread only; the render is synchronous within the call.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "engine/Behaviour.h"
#include "engine/Math.h"
#include "engine/NullReferenceError.h"
#include "engine/render/Camera.h"
#include "ui/settings/UiSettings.h"

namespace ui {

// A snapshot asked of an object that has no camera (none at Awake, or it was destroyed since).
class SnapshotCameraMissingError : public engine::NullReferenceError {
 public:
  using engine::NullReferenceError::NullReferenceError;
};
// A reference size whose width or height is not a positive number, or so far from the screen's
// shape that the cut-out has no whole pixel across.
class SnapshotReferenceSizeError : public std::invalid_argument {
 public:
  using std::invalid_argument::invalid_argument;
};

// A cut-out of the rendered picture in whole pixels, origin at the bottom left.
struct SnapshotRect {
  int x = 0, y = 0, width = 0, height = 0;
  bool operator==(const SnapshotRect&) const = default;
};

class CameraSnapshot : public engine::Behaviour {
 public:
  static constexpr std::string_view kTypeName = "CameraSnapshot";
  std::string_view TypeName() const override { return kTypeName; }

  // The latest instance that woke up (no check for an earlier one); null before the first.
  static engine::Ref<CameraSnapshot> Instance();

  engine::Ref<engine::Camera> SnapshotCamera;  // the camera on the same object, taken at Awake
  engine::Vector2 ReferenceSize{settings::kSnapshotReferenceWidth, settings::kSnapshotReferenceHeight};

  void Awake() override;

  // The largest centred area of `reference`'s aspect ratio on a `width` x `height` picture, in
  // 32-bit floats as the engine computes it, each value then truncated.
  static SnapshotRect CutOut(engine::Vector2 reference, int width, int height);

  // The JPEG bytes of one snapshot. Throws SnapshotCameraMissingError, SnapshotReferenceSizeError.
  std::string RenderJpg();
  // Writes a snapshot to `path` under the data root, replacing a file that is there. Throws as
  // RenderJpg, and core::PathOutsideDataRootError or core::FileWriteError.
  void SaveJpg(std::string_view path);
  // Hands `text` and a snapshot to DeviceUtility::ShareImage; `unused` is accepted and ignored.
  void ShareJpg(std::string_view text, std::string_view unused);
  // Takes a snapshot and calls `callback` with its bytes, or with none after logging the error
  // when it could not be taken; returns the same. Never throws for a failed snapshot.
  using JpgCallback = std::function<void(const std::optional<std::string>&)>;
  std::optional<std::string> CaptureJpg(const JpgCallback& callback);
};

}  // namespace ui
