#include "engine/assets/Texture2D.h"

#include <png.h>
#include <stdio.h>
// jpeglib.h needs FILE and size_t declared first.
#include <jpeglib.h>
// After jpeglib.h: the warning codes.
#include <jerror.h>

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstring>
#include <stdexcept>

#include "engine/assets/Sprite.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/ScreenCapture.h"

namespace engine {

namespace {
constexpr int kMaxSide = 16384;  // refuse pictures whose pixels would not fit sensibly in memory
// A decoded picture holds at most this many pixels (64 MB): a few hundred bytes of a damaged file
// may claim 16384 x 16384, and decoding that would take a gigabyte and many seconds.
constexpr uint64_t kMaxDecodedPixels = 4096ull * 4096ull;

bool DecodableSize(uint64_t w, uint64_t h) {
  return w > 0 && h > 0 && w <= kMaxSide && h <= kMaxSide && w * h <= kMaxDecodedPixels;
}

// The PNG reader's state, outside the setjmp frame: libpng's errors jump over everything between.
struct PngRead {
  std::string_view bytes;
  size_t at = 0;
  bool damagedData = false;  // libpng warned about the image data (a chunk-level warning on IDAT)
  std::vector<Color32> pixels;
  std::vector<png_bytep> rows;
};

extern "C" void OnPngError(png_structp png, png_const_charp) { png_longjmp(png, 1); }

// Warnings on ancillary chunks (a bad profile, a damaged text chunk) leave the picture whole;
// libpng names the chunk first, and one about IDAT means the pixels are not what was stored.
extern "C" void OnPngWarning(png_structp png, png_const_charp message) {
  auto* read = static_cast<PngRead*>(png_get_error_ptr(png));
  if (std::strncmp(message, "IDAT", 4) == 0) read->damagedData = true;
}

extern "C" void OnPngRead(png_structp png, png_bytep out, size_t length) {
  auto* read = static_cast<PngRead*>(png_get_io_ptr(png));
  if (length > read->bytes.size() - read->at) png_error(png, "the file ends early");
  std::memcpy(out, read->bytes.data() + read->at, length);
  read->at += length;
}

// Reads through libpng's own transforms, without its colour management: a texture holds the
// file's stored samples (16-bit ones scaled to 8 bits), whatever gAMA, sRGB, iCCP or cHRM say.
// The file must reach its IEND: a cut file is refused even when its pixels happen to be whole.
bool ReadPng(png_structp png, png_infop info, PngRead& read, int& w, int& h) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_read_fn(png, &read, OnPngRead);
  png_read_info(png, info);
  png_uint_32 width = 0, height = 0;
  int depth = 0, colour = 0;
  png_get_IHDR(png, info, &width, &height, &depth, &colour, nullptr, nullptr, nullptr);
  if (!DecodableSize(width, height)) return false;
  png_set_expand(png);  // palette to RGB, grey below 8 bits to 8, tRNS to alpha
  png_set_scale_16(png);
  if ((colour & PNG_COLOR_MASK_COLOR) == 0) png_set_gray_to_rgb(png);
  png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  if (png_get_rowbytes(png, info) != static_cast<size_t>(width) * 4) return false;
  read.pixels.assign(static_cast<size_t>(width) * height, Color32{});
  read.rows.resize(height);
  for (png_uint_32 y = 0; y < height; ++y) read.rows[y] = reinterpret_cast<png_bytep>(&read.pixels[size_t(y) * width]);
  png_read_image(png, read.rows.data());
  png_read_end(png, nullptr);
  w = static_cast<int>(width);
  h = static_cast<int>(height);
  return !read.damagedData;
}

bool DecodePng(std::string_view bytes, int& w, int& h, std::vector<Color32>& out) {
  if (bytes.size() < 8 || png_sig_cmp(reinterpret_cast<png_const_bytep>(bytes.data()), 0, 8) != 0) return false;
  PngRead read;
  read.bytes = bytes;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &read, OnPngError, OnPngWarning);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  bool ok = info && ReadPng(png, info, read, w, h);
  png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
  if (ok) out = std::move(read.pixels);
  return ok;
}

struct JpegError {
  jpeg_error_mgr mgr;
  std::jmp_buf jump;
};

extern "C" void OnJpegError(j_common_ptr info) {
  auto* err = reinterpret_cast<JpegError*>(info->err);
  std::longjmp(err->jump, 1);
}

// libjpeg's warnings that the data is cut or corrupt (it would go on with grey or made-up
// pixels) end the decode as a failure; the others (an unknown JFIF revision or Adobe transform,
// a bad ICC marker, which is ignored anyway) leave the picture whole.
bool IsDamageWarning(int code) {
  switch (code) {
    case JWRN_JPEG_EOF:
    case JWRN_HIT_MARKER:
    case JWRN_HUFF_BAD_CODE:
#if JPEG_LIB_VERSION >= 70 || defined(C_ARITH_CODING_SUPPORTED) || defined(D_ARITH_CODING_SUPPORTED)
    case JWRN_ARITH_BAD_CODE:
#endif
    case JWRN_MUST_RESYNC:
    case JWRN_EXTRANEOUS_DATA:
    case JWRN_BOGUS_PROGRESSION:
    case JWRN_NOT_SEQUENTIAL: return true;
    default: return false;
  }
}

extern "C" void OnJpegMessage(j_common_ptr info, int level) {
  if (level >= 0) return;  // trace lines
  if (IsDamageWarning(info->err->msg_code)) OnJpegError(info);
  ++info->err->num_warnings;
}

// Everything with a destructor lives outside the setjmp frame.
bool DecodeJpeg(std::string_view bytes, int& w, int& h, std::vector<Color32>& out) {
  if (bytes.size() < 3 || static_cast<uint8_t>(bytes[0]) != 0xFF || static_cast<uint8_t>(bytes[1]) != 0xD8) return false;
  jpeg_decompress_struct cinfo;
  JpegError err;
  cinfo.err = jpeg_std_error(&err.mgr);
  err.mgr.error_exit = OnJpegError;
  err.mgr.emit_message = OnJpegMessage;
  // No local with a destructor may change after setjmp: the row buffer belongs to libjpeg.
  if (setjmp(err.jump)) {
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  jpeg_create_decompress(&cinfo);
  jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<unsigned long>(bytes.size()));
  jpeg_read_header(&cinfo, TRUE);
  cinfo.out_color_space = JCS_RGB;
  jpeg_start_decompress(&cinfo);
  if (!DecodableSize(cinfo.output_width, cinfo.output_height) || cinfo.output_components != 3) {
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  w = static_cast<int>(cinfo.output_width);
  h = static_cast<int>(cinfo.output_height);
  out.assign(static_cast<size_t>(w) * h, Color32{});
  JSAMPARRAY rows = (*cinfo.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&cinfo), JPOOL_IMAGE,
                                               static_cast<JDIMENSION>(w) * 3, 1);
  while (cinfo.output_scanline < cinfo.output_height) {
    const JSAMPLE* row = rows[0];
    size_t y = cinfo.output_scanline;
    jpeg_read_scanlines(&cinfo, rows, 1);
    for (int x = 0; x < w; ++x) out[y * w + x] = {row[x * 3], row[x * 3 + 1], row[x * 3 + 2], 255};
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  return true;
}
}  // namespace

Texture2D::Texture2D(int width, int height, std::string name) : Object(std::move(name)), width_(width), height_(height) {
  if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide)
    throw std::invalid_argument("texture size out of range");
  pixels_.assign(static_cast<size_t>(width) * height, Color32{});
}

Texture2D::Texture2D(int width, int height, TextureFormat format, bool /*mipChain*/, std::string name)
    : Texture2D(width, height, std::move(name)) {
  format_ = format;
  KeepOpaqueIfRgb();
}

void Texture2D::KeepOpaqueIfRgb() {
  if (format_ != TextureFormat::RGB24) return;
  for (auto& p : pixels_) p.a = 255;
}

void Texture2D::SetPixels32(std::span<const Color32> pixels) {
  if (pixels.size() != pixels_.size())
    throw std::invalid_argument("SetPixels32 needs " + std::to_string(pixels_.size()) + " pixels, got " +
                                std::to_string(pixels.size()));
  pixels_.assign(pixels.begin(), pixels.end());
  KeepOpaqueIfRgb();
}

void Texture2D::ReadPixels(const Rect& source, int destX, int destY) {
  std::shared_ptr<Texture2D> screen;
  std::span<const Color32> from;
  int fromW = 0, fromH = 0;
  if (auto rt = RenderTexture::active()) {
    from = rt->pixels();
    fromW = rt->width();
    fromH = rt->height();
  } else {
    screen = ScreenCapture::CaptureScreenshotAsTexture();
    from = screen->pixels();
    fromW = screen->width();
    fromH = screen->height();
  }
  auto whole = [](float f) { return std::isfinite(f) ? static_cast<long>(std::clamp(f, -1e9f, 1e9f)) : -1L; };
  const long sx = whole(source.x), sy = whole(source.y), sw = whole(source.width), sh = whole(source.height);
  if (sx < 0 || sy < 0 || sw < 0 || sh < 0 || sx + sw > fromW || sy + sh > fromH)
    throw ReadPixelsError("ReadPixels: the source rectangle is outside the " + std::to_string(fromW) + "x" +
                          std::to_string(fromH) + " picture it reads from");
  if (destX < 0 || destY < 0 || destX + sw > width_ || destY + sh > height_)
    throw ReadPixelsError("ReadPixels: the destination is outside the " + std::to_string(width_) + "x" +
                          std::to_string(height_) + " texture");
  // Both are stored from the top; the rectangles count from the bottom.
  for (long row = 0; row < sh; ++row) {
    const Color32* src = &from[static_cast<size_t>(fromH - 1 - (sy + row)) * fromW + sx];
    Color32* dst = &pixels_[static_cast<size_t>(height_ - 1 - (destY + row)) * width_ + destX];
    std::copy(src, src + sw, dst);
  }
  KeepOpaqueIfRgb();
}

Color32 Texture2D::GetPixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) throw std::out_of_range("pixel outside the texture");
  return pixels_[static_cast<size_t>(y) * width_ + x];
}

void Texture2D::SetPixel(int x, int y, Color32 c) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) throw std::out_of_range("pixel outside the texture");
  if (format_ == TextureFormat::RGB24) c.a = 255;
  pixels_[static_cast<size_t>(y) * width_ + x] = c;
}

bool Texture2D::LoadImage(std::string_view bytes) {
  int w = 0, h = 0;
  std::vector<Color32> pixels;
  if (!DecodePng(bytes, w, h, pixels) && !DecodeJpeg(bytes, w, h, pixels)) return false;
  width_ = w;
  height_ = h;
  format_ = TextureFormat::RGBA32;
  pixels_ = std::move(pixels);
  return true;
}

std::string Texture2D::EncodeToPNG() const {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width_);
  image.height = static_cast<png_uint_32>(height_);
  image.format = PNG_FORMAT_RGBA;
  const void* data = pixels_.data();
  std::vector<uint8_t> rgb;
  if (format_ == TextureFormat::RGB24) {  // no alpha channel in the file
    image.format = PNG_FORMAT_RGB;
    rgb.reserve(pixels_.size() * 3);
    for (const auto& p : pixels_) rgb.insert(rgb.end(), {p.r, p.g, p.b});
    data = rgb.data();
  }
  png_alloc_size_t size = 0;
  if (!png_image_write_get_memory_size(image, size, 0, data, 0, nullptr)) return {};
  std::string out(size, '\0');
  if (!png_image_write_to_memory(&image, out.data(), &size, 0, data, 0, nullptr)) return {};
  out.resize(size);
  return out;
}

std::string Texture2D::EncodeToJPG(int quality) const {
  jpeg_compress_struct cinfo;
  jpeg_error_mgr jerr;
  cinfo.err = jpeg_std_error(&jerr);
  jpeg_create_compress(&cinfo);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&cinfo, &buffer, &size);
  cinfo.image_width = static_cast<JDIMENSION>(width_);
  cinfo.image_height = static_cast<JDIMENSION>(height_);
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, quality < 1 ? 1 : quality > 100 ? 100 : quality, TRUE);
  jpeg_start_compress(&cinfo, TRUE);
  std::vector<uint8_t> row(static_cast<size_t>(width_) * 3);
  while (cinfo.next_scanline < cinfo.image_height) {
    const Color32* src = &pixels_[static_cast<size_t>(cinfo.next_scanline) * width_];
    for (int x = 0; x < width_; ++x) {
      row[x * 3] = src[x].r;
      row[x * 3 + 1] = src[x].g;
      row[x * 3 + 2] = src[x].b;
    }
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&cinfo, rows, 1);
  }
  jpeg_finish_compress(&cinfo);
  std::string out(reinterpret_cast<char*>(buffer), size);
  jpeg_destroy_compress(&cinfo);
  free(buffer);
  return out;
}

}  // namespace engine
