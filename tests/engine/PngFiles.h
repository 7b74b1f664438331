#pragma once
// Small PNG files with known stored samples, written with libpng itself: any bit depth and colour
// type, interlaced or not, with optional gAMA, sRGB and tRNS chunks. Samples are given per pixel
// channel, rows from the top, at the file's bit depth (a 16-bit sample is one value up to 65535).
#include <png.h>

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace reelhost::test {

struct PngSpec {
  int width = 1, height = 1;
  int depth = 8;
  int colour = PNG_COLOR_TYPE_RGB;
  std::vector<uint16_t> samples;      // width * height * channels
  std::vector<png_color> palette;     // PNG_COLOR_TYPE_PALETTE
  std::vector<png_byte> paletteAlpha; // tRNS of a palette file
  std::optional<png_color_16> transparent;  // tRNS of a grey or RGB file
  bool interlaced = false;
  std::optional<double> gamma;        // gAMA
  bool srgb = false;                  // sRGB (perceptual)
};

inline int PngChannels(int colour) {
  switch (colour) {
    case PNG_COLOR_TYPE_GRAY:
    case PNG_COLOR_TYPE_PALETTE: return 1;
    case PNG_COLOR_TYPE_GRAY_ALPHA: return 2;
    case PNG_COLOR_TYPE_RGB: return 3;
    default: return 4;
  }
}

inline std::string WritePng(const PngSpec& spec) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  std::string out;
  // Rows packed at the file's depth (big-endian 16-bit samples, sub-byte samples from the high bit).
  const int channels = PngChannels(spec.colour);
  const size_t rowBytes = (static_cast<size_t>(spec.width) * channels * spec.depth + 7) / 8;
  std::vector<std::vector<png_byte>> rows(spec.height, std::vector<png_byte>(rowBytes, 0));
  for (int y = 0; y < spec.height; ++y)
    for (int i = 0; i < spec.width * channels; ++i) {
      uint16_t v = spec.samples.at(static_cast<size_t>(y) * spec.width * channels + i);
      auto& row = rows[y];
      if (spec.depth == 16) {
        row[i * 2] = static_cast<png_byte>(v >> 8);
        row[i * 2 + 1] = static_cast<png_byte>(v & 0xFF);
      } else if (spec.depth == 8) {
        row[i] = static_cast<png_byte>(v);
      } else {
        size_t bit = static_cast<size_t>(i) * spec.depth;
        row[bit / 8] |= static_cast<png_byte>(v << (8 - spec.depth - bit % 8));
      }
    }
  std::vector<png_bytep> pointers;
  for (auto& r : rows) pointers.push_back(r.data());
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    throw std::runtime_error("libpng could not write the test file");
  }
  png_set_write_fn(
      png, &out,
      [](png_structp p, png_bytep data, size_t n) {
        static_cast<std::string*>(png_get_io_ptr(p))->append(reinterpret_cast<const char*>(data), n);
      },
      nullptr);
  png_set_IHDR(png, info, spec.width, spec.height, spec.depth, spec.colour,
               spec.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  if (!spec.palette.empty()) png_set_PLTE(png, info, spec.palette.data(), static_cast<int>(spec.palette.size()));
  if (!spec.paletteAlpha.empty())
    png_set_tRNS(png, info, spec.paletteAlpha.data(), static_cast<int>(spec.paletteAlpha.size()), nullptr);
  if (spec.transparent) png_set_tRNS(png, info, nullptr, 0, &*spec.transparent);
  if (spec.gamma) png_set_gAMA(png, info, *spec.gamma);
  if (spec.srgb) png_set_sRGB(png, info, PNG_sRGB_INTENT_PERCEPTUAL);
  png_set_rows(png, info, pointers.data());
  png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

}  // namespace reelhost::test
