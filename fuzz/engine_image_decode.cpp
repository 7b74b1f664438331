// The engine's picture decoder on any bytes, as the content loader feeds it web replies: it may
// refuse them, never crash; a picture it reads encodes to PNG and reads back the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "engine/assets/Texture2D.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  engine::Texture2D texture(2, 2);
  if (!texture.LoadImage(bytes)) {
    if (texture.width() != 2 || texture.height() != 2) std::abort();  // refused bytes change nothing
    return 0;
  }
  // A few hundred bytes can declare a picture of 100M pixels; reading such a header back is
  // checked above, encoding it again only spends the run's time.
  if (static_cast<std::size_t>(texture.width()) * static_cast<std::size_t>(texture.height()) > (1u << 20)) return 0;
  engine::Texture2D back(2, 2);
  if (!back.LoadImage(texture.EncodeToPNG())) std::abort();
  if (back.width() != texture.width() || back.height() != texture.height()) std::abort();
  auto a = texture.pixels(), b = back.pixels();
  for (std::size_t i = 0; i < a.size(); ++i)
    if (!(a[i] == b[i])) std::abort();
  return 0;
}
