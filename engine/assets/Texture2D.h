#pragma once
// A 2D picture in RGBA8, with the engine's PNG and JPEG decode and encode.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "engine/Math.h"
#include "engine/Object.h"

namespace engine {

class Texture2D : public Object {
 public:
  static constexpr std::string_view kTypeName = "Texture2D";
  std::string_view TypeName() const override { return kTypeName; }
  Texture2D(int width, int height, std::string name = "");

  int width() const { return width_; }
  int height() const { return height_; }
  // Rows from the top, 4 bytes a pixel.
  std::span<const Color32> pixels() const { return pixels_; }
  Color32 GetPixel(int x, int y) const;
  void SetPixel(int x, int y, Color32 c);

  // Replaces size and pixels with the decoded PNG or JPEG; false (texture unchanged) on bad data.
  bool LoadImage(std::string_view bytes);
  std::string EncodeToPNG() const;
  std::string EncodeToJPG(int quality = 75) const;

 private:
  int width_, height_;
  std::vector<Color32> pixels_;
};

}  // namespace engine
