/*
 * Renders the camera off screen, reads the part with the reference shape back into a texture and
 * encodes it as JPEG. RenderJpg does all of this and throws on failure; SaveJpg and ShareJpg let
 * its errors through, while CaptureJpg turns them into a log line and an empty result. Awake must
 * have run first, since it finds the camera. TargetSwap brackets the render and the read so that
 * the camera and the active texture get their old values back.
 */
#include "ui/capture/CameraSnapshot.h"

#include <cmath>
#include <memory>
#include <sstream>

#include "core/files/DataRootFiles.h"
#include "core/utility/DeviceUtility.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/Screen.h"
#include "engine/assets/Texture2D.h"
#include "engine/render/RenderTexture.h"
#include "engine/ui/CanvasScaler.h"

namespace ui {

namespace {
engine::Ref<CameraSnapshot>& InstanceSlot() {
  static engine::Ref<CameraSnapshot> instance;
  return instance;
}

// Points the camera at the snapshot's texture and makes that texture the active one for the
// read; the destructor puts back what both were, also when the render or the read throws.
class TargetSwap {
 public:
  // Saves both old values but changes only the camera's target; RenderJpg activates the texture
  // itself, after the render.
  TargetSwap(engine::Camera& camera, const std::shared_ptr<engine::RenderTexture>& texture)
      : camera_(camera), oldTarget_(camera.targetTexture), oldActive_(engine::RenderTexture::active()) {
    camera_.targetTexture = texture;
  }
  ~TargetSwap() {
    camera_.targetTexture = oldTarget_;
    engine::RenderTexture::SetActive(oldActive_);
  }
  // A copy would restore the old values a second time, possibly in the middle of a render.
  TargetSwap(const TargetSwap&) = delete;
  TargetSwap& operator=(const TargetSwap&) = delete;

 private:
  engine::Camera& camera_;
  std::shared_ptr<engine::RenderTexture> oldTarget_;
  engine::Ref<engine::RenderTexture> oldActive_;
};

std::string SizeText(engine::Vector2 size) {
  std::ostringstream out;
  out << size.x << " x " << size.y;
  return out.str();
}
}  // namespace

engine::Ref<CameraSnapshot> CameraSnapshot::Instance() { return InstanceSlot(); }

void CameraSnapshot::Awake() {
  InstanceSlot() = engine::Ref<CameraSnapshot>::FromRaw(this);
  auto go = gameObject();
  SnapshotCamera = go ? go->GetComponent<engine::Camera>() : engine::Ref<engine::Camera>();
}

SnapshotRect CameraSnapshot::CutOut(engine::Vector2 reference, int width, int height) {
  // Single precision throughout, as the game computes it on the phone: in double a figure can
  // come out a pixel off (1080 / (640 / 1136) is 1917 there, 1916.9999 in float).
  const float r = reference.y / reference.x;
  const float w = static_cast<float>(width), h = static_cast<float>(height);
  float x = 0, y = 0, cutW = w, cutH = h;
  // With a 1280 x 720 reference r is 0.5625. A 1920 x 1200 screen (0.625) keeps its full width:
  // cutH is 1080 and y is 60. A 2400 x 1080 screen (0.45) takes the other branch and keeps its
  // full height: cutW is 1920 and x is 240.
  if (r <= h / w) {  // the screen is as tall as the reference or taller
    cutH = r * w;
    y = (h - cutH) * 0.5f;
  } else {
    cutW = h / r;
    x = (w - cutW) * 0.5f;
  }
  return {static_cast<int>(x), static_cast<int>(y), static_cast<int>(cutW), static_cast<int>(cutH)};
}

std::string CameraSnapshot::RenderJpg() {
  auto camera = SnapshotCamera.lock();
  if (!camera) throw SnapshotCameraMissingError(std::string(settings::kNoSnapshotCamera));
  if (auto go = gameObject())
    if (auto scaler = go->GetComponentInChildren<engine::CanvasScaler>()) ReferenceSize = scaler->referenceResolution;
  // Written as a negated "greater than zero" so that NaN, which fails every comparison, is refused
  // along with zero and negative sizes.
  if (!(ReferenceSize.x > 0 && ReferenceSize.y > 0 && std::isfinite(ReferenceSize.x) && std::isfinite(ReferenceSize.y)))
    throw SnapshotReferenceSizeError(std::string(settings::kBadReferenceSize) + SizeText(ReferenceSize));

  const int screenW = engine::Screen::width(), screenH = engine::Screen::height();
  auto rendered = std::make_shared<engine::RenderTexture>(screenW, screenH, 0);
  std::shared_ptr<engine::Texture2D> picture;
  {
    TargetSwap swap(*camera, rendered);
    camera->Render();
    // ReadPixels reads from the active render texture, so this has to come before it.
    engine::RenderTexture::SetActive(engine::Ref<engine::RenderTexture>(rendered));
    const SnapshotRect cut = CutOut(ReferenceSize, screenW, screenH);
    // A very flat reference can truncate to nothing: 1280 x 1 on a 1000 x 1000 screen gives a
    // height of 0.78, hence 0.
    if (cut.width <= 0 || cut.height <= 0)
      throw SnapshotReferenceSizeError(std::string(settings::kEmptyCutOut) + SizeText(ReferenceSize) + " on a " +
                                       std::to_string(screenW) + " x " + std::to_string(screenH) + " screen");
    picture = std::make_shared<engine::Texture2D>(cut.width, cut.height, engine::TextureFormat::RGB24, false);
    picture->ReadPixels({static_cast<float>(cut.x), static_cast<float>(cut.y), static_cast<float>(cut.width),
                         static_cast<float>(cut.height)},
                        0, 0);
    picture->Apply();
  }
  // The block above has ended, so the texture is no longer the camera's target or the active one
  // when it is destroyed.
  engine::Object::DestroyImmediate(rendered.get());
  return picture->EncodeToJPG(settings::kSnapshotJpegQuality);
}

void CameraSnapshot::SaveJpg(std::string_view path) {
  core::DataRootFiles::Resolve(path);  // a refused name fails before anything is rendered
  core::DataRootFiles::Write(path, RenderJpg());
}

void CameraSnapshot::ShareJpg(std::string_view text, std::string_view /*unused*/) {
  core::DeviceUtility::ShareImage(text, RenderJpg());
}

std::optional<std::string> CameraSnapshot::CaptureJpg(const JpgCallback& callback) {
  std::optional<std::string> bytes;
  try {
    bytes = RenderJpg();
  } catch (const std::exception& e) {
    engine::Debug::LogError(std::string(settings::kCaptureFailed) + e.what(), this);
  }
  // Outside the try, so an exception thrown by the callback reaches the caller instead of being
  // logged as a failed capture. An empty callback is allowed.
  if (callback) callback(bytes);
  return bytes;
}

}  // namespace ui
