#pragma once
// Values of the phone's frameworks that the plug-ins use: the system's Foundation version
// number and interface idiom, base64 data, URLs and images.
#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace sim {

enum class UserInterfaceIdiom { Phone, Pad };

// The device the process runs on; tests change it.
class SystemInfo {
 public:
  static SystemInfo& Shared();

  double foundationVersionNumber() const { return foundationVersion_.load(); }
  void SetFoundationVersionNumber(double v) { foundationVersion_ = v; }
  UserInterfaceIdiom idiom() const { return idiom_.load(); }
  void SetIdiom(UserInterfaceIdiom i) { idiom_ = i; }
  // The engine's root view.
  double rootViewWidth() const { return rootWidth_.load(); }
  double rootViewHeight() const { return rootHeight_.load(); }
  void SetRootViewSize(double w, double h) {
    rootWidth_ = w;
    rootHeight_ = h;
  }

 private:
  std::atomic<double> foundationVersion_{1673.126};
  std::atomic<UserInterfaceIdiom> idiom_{UserInterfaceIdiom::Phone};
  std::atomic<double> rootWidth_{750}, rootHeight_{1334};
};

// Strict base64 (no options): the standard alphabet, '=' padding, length a multiple of four,
// nothing else; none for any other text.
std::optional<std::string> Base64Decode(std::string_view text);
std::string Base64Encode(std::string_view data);

// A URL made from a text; none when the text holds characters a URL cannot (spaces, controls,
// non-ASCII, a bad % escape) or is empty.
struct Url {
  std::string absoluteString;
  static std::optional<Url> FromString(std::string_view text);
  bool operator==(const Url&) const = default;
};

// An image made from encoded bytes: PNG (with its header chunk) or JPEG.
struct Image {
  std::string format;  // "png" or "jpeg"
  uint32_t width = 0, height = 0;  // 0 when the format does not say cheaply (JPEG)
  size_t byteCount = 0;
  static std::optional<Image> FromData(std::string_view bytes);
  bool operator==(const Image&) const = default;
};

}  // namespace sim
