#pragma once
// A 2D picture in RGBA8, with the engine's PNG and JPEG decode and encode, and the pixel access
// the software renderer and snapshots use (ReadPixels from the active render texture or the
// screen, whole-picture get and set). An RGB24 texture keeps every alpha at 255 and encodes
// without an alpha channel.
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/Math.h"
#include "engine/Object.h"

namespace engine {

// The engine's pixel formats; both are stored as RGBA8 here.
enum class TextureFormat { RGBA32, RGB24 };
// How the renderer samples the texture: the nearest texel, or the four around the sample blended.
enum class FilterMode { Point, Bilinear };

// ReadPixels with a source rectangle outside what it reads from, or a destination outside the
// texture.
class ReadPixelsError : public std::out_of_range {
 public:
  using std::out_of_range::out_of_range;
};

class Texture2D : public Object {
 public:
  static constexpr std::string_view kTypeName = "Texture2D";
  std::string_view TypeName() const override { return kTypeName; }
  Texture2D(int width, int height, std::string name = "");
  // The engine's (width, height, format, mipChain) form; mip chains are not kept.
  Texture2D(int width, int height, TextureFormat format, bool mipChain, std::string name = "");

  TextureFormat format() const { return format_; }
  FilterMode filterMode = FilterMode::Bilinear;

  int width() const { return width_; }
  int height() const { return height_; }
  // Rows from the top, 4 bytes a pixel.
  std::span<const Color32> pixels() const { return pixels_; }
  Color32 GetPixel(int x, int y) const;
  void SetPixel(int x, int y, Color32 c);
  // Every pixel, rows from the top; SetPixels32 needs exactly width * height of them.
  std::vector<Color32> GetPixels32() const { return pixels_; }
  void SetPixels32(std::span<const Color32> pixels);
  // Direct access for the renderer; an RGB24 texture expects its alphas left at 255.
  std::span<Color32> mutablePixels() { return pixels_; }

  // Copies the rectangle `source` (pixels, origin at the bottom left, the engine's convention)
  // of the active render texture, or of the screen when none is active, to (destX, destY)
  // counted from this texture's bottom left. Throws ReadPixelsError when either does not fit.
  void ReadPixels(const Rect& source, int destX, int destY);
  // Uploads to the GPU on a real engine; pixels are already what draws here.
  void Apply() {}

  // Replaces size and pixels with the decoded PNG or JPEG; false (texture unchanged) on bad data.
  bool LoadImage(std::string_view bytes);
  std::string EncodeToPNG() const;
  std::string EncodeToJPG(int quality = 75) const;

 private:
  void KeepOpaqueIfRgb();
  int width_, height_;
  TextureFormat format_ = TextureFormat::RGBA32;
  std::vector<Color32> pixels_;
};

}  // namespace engine
