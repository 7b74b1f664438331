// The software renderer: one frame of a full-screen canvas (1334 x 750) holding 200 half-
// transparent images and 20 lines of text, composed by the canvas pass (graphics rebuilt, meshes
// rasterised, glyphs from the warm atlas), beside cairo drawing the same rectangles in the same
// colours and the same text in the same font and size into an image surface of the same size (what
// a user would otherwise draw with), and a plain loop that fills the same 200 rectangles with one
// colour (no blending, no text): the floor any drawing costs. Each side checks that it drew.
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <algorithm>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Player.h"
#include "engine/Screen.h"
#include "engine/render/ScreenCapture.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace {

constexpr int kW = 1334, kH = 750, kImages = 200, kLines = 20;

struct Box {
  float x, y, w, h;  // centre offset from the screen's centre, size
};

std::vector<Box> Boxes() {
  std::vector<Box> boxes;
  for (int i = 0; i < kImages; ++i)
    boxes.push_back({static_cast<float>((i * 97) % 1100 - 550), static_cast<float>((i * 53) % 600 - 300), 120, 80});
  return boxes;
}

void CanvasPass(benchmark::State& state) {
  engine::Player player;
  engine::Screen::SetResolution(kW, kH);
  auto canvas = engine::GameObject::New("canvas");
  canvas->AddComponent<engine::Canvas>();
  auto add = [&](const Box& b) {
    auto go = engine::GameObject::New("e");
    auto rt = go->AddComponent<engine::RectTransform>();
    rt->SetParent(canvas->transform());
    rt->SetAnchoredPosition({b.x, b.y});
    rt->SetSizeDelta({b.w, b.h});
    return go;
  };
  int i = 0;
  for (const auto& b : Boxes()) add(b)->AddComponent<engine::Image>()->color = {0.2f + (i++ % 5) * 0.15f, 0.5f, 0.8f, 0.7f};
  for (int l = 0; l < kLines; ++l) {
    auto text = add({0, 340.0f - l * 36, 1200, 34})->AddComponent<engine::Text>();
    text->text = "Line " + std::to_string(l) + ": spin the reels and win the jackpot 1234567890";
    text->fontSize = 24;
  }
  std::vector<engine::Color32> pixels(static_cast<size_t>(kW) * kH);
  for (auto _ : state) {
    engine::ScreenCapture::RenderScreen({kW, kH, pixels});
    benchmark::DoNotOptimize(pixels.data());
  }
  const auto black = engine::Color32{0, 0, 0, 255};
  if (std::count(pixels.begin(), pixels.end(), black) == static_cast<long>(pixels.size())) state.SkipWithError("nothing drawn");
  state.SetItemsProcessed(state.iterations());
}

void Cairo(benchmark::State& state) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kW, kH);
  cairo_t* cr = cairo_create(surface);
  cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, 24);
  const auto boxes = Boxes();
  for (auto _ : state) {
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_paint(cr);
    int i = 0;
    for (const auto& b : boxes) {
      cairo_set_source_rgba(cr, 0.2 + (i++ % 5) * 0.15, 0.5, 0.8, 0.7);
      cairo_rectangle(cr, kW / 2.0 + b.x - b.w / 2, kH / 2.0 - b.y - b.h / 2, b.w, b.h);
      cairo_fill(cr);
    }
    cairo_set_source_rgb(cr, 1, 1, 1);
    for (int l = 0; l < kLines; ++l) {
      const std::string line = "Line " + std::to_string(l) + ": spin the reels and win the jackpot 1234567890";
      cairo_move_to(cr, kW / 2.0 - 600, kH / 2.0 - (340.0 - l * 36) + 8);
      cairo_show_text(cr, line.c_str());
    }
    cairo_surface_flush(surface);
    benchmark::DoNotOptimize(cairo_image_surface_get_data(surface));
  }
  const auto* data = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(surface));
  const long stride = cairo_image_surface_get_stride(surface) / 4;
  long white = 0, drawn = 0;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      const uint32_t p = data[y * stride + x];
      drawn += (p & 0xFFFFFF) != 0;
      white += (p & 0xFFFFFF) == 0xFFFFFF;
    }
  if (drawn == 0 || white == 0) state.SkipWithError("cairo drew no rectangles or no text");
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
  state.SetItemsProcessed(state.iterations());
}

void PlainFill(benchmark::State& state) {
  std::vector<engine::Color32> pixels(static_cast<size_t>(kW) * kH);
  const auto boxes = Boxes();
  const engine::Color32 colour{50, 128, 204, 255};
  for (auto _ : state) {
    std::fill(pixels.begin(), pixels.end(), engine::Color32{0, 0, 0, 255});
    for (const auto& b : boxes) {
      const int x0 = static_cast<int>(kW / 2 + b.x - b.w / 2), y0 = static_cast<int>(kH / 2 + b.y - b.h / 2);
      for (int y = std::max(0, y0); y < std::min(kH, y0 + static_cast<int>(b.h)); ++y)
        std::fill(&pixels[static_cast<size_t>(y) * kW + std::max(0, x0)],
                  &pixels[static_cast<size_t>(y) * kW + std::min(kW, x0 + static_cast<int>(b.w))], colour);
    }
    benchmark::DoNotOptimize(pixels.data());
  }
  if (std::count(pixels.begin(), pixels.end(), colour) == 0) state.SkipWithError("nothing filled");
  state.SetItemsProcessed(state.iterations());
}

}  // namespace

BENCHMARK(CanvasPass)->Unit(benchmark::kMillisecond);
BENCHMARK(Cairo)->Unit(benchmark::kMillisecond);
BENCHMARK(PlainFill)->Unit(benchmark::kMillisecond);
