// Shaping one line of mixed Arabic and Latin text: our shaper (forms, ligatures, visual order)
// against ICU's Arabic shaping followed by its bidi reordering, the usual library pick.
#include <benchmark/benchmark.h>
#include <unicode/ubidi.h>
#include <unicode/ushape.h>
#include <unicode/utypes.h>

#include <string>

#include "ui/arabic/ArabicShapingCore.h"
#include "ui/arabic/ArabicTextShaper.h"

namespace {

const std::string kLine = "مرحبا بكم في اللعبة 2024 - Spin to win! لا تنسى المكافأة اليومية";

void BM_ArabicTextShaper(benchmark::State& state) {
  if (ui::ArabicTextShaper::Shape(kLine).empty()) state.SkipWithError("shaping gave nothing");
  for (auto _ : state) benchmark::DoNotOptimize(ui::ArabicTextShaper::Shape(kLine));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kLine.size()));
}
BENCHMARK(BM_ArabicTextShaper);

void BM_ShapeLineUtf16(benchmark::State& state) {
  const std::u16string line = ui::ArabicTextShaper::ToUtf16(kLine);
  ui::ArabicShapingCore::ShowDiacritics = false;
  if (ui::ArabicShapingCore::ShapeLine(line).empty()) state.SkipWithError("shaping gave nothing");
  for (auto _ : state) benchmark::DoNotOptimize(ui::ArabicShapingCore::ShapeLine(line));
}
BENCHMARK(BM_ShapeLineUtf16);

// Every ICU status is checked: a failing call ends the benchmark instead of timing nothing.
void BM_IcuShapeAndReorder(benchmark::State& state) {
  const std::u16string line = ui::ArabicTextShaper::ToUtf16(kLine);
  const auto* src = reinterpret_cast<const UChar*>(line.data());
  const int32_t n = static_cast<int32_t>(line.size());
  std::u16string shaped(line.size(), u'\0'), visual(line.size(), u'\0');
  UErrorCode status = U_ZERO_ERROR;
  UBiDi* bidi = ubidi_openSized(n, 0, &status);
  if (U_FAILURE(status) || bidi == nullptr) {
    state.SkipWithError((std::string("ubidi_openSized: ") + u_errorName(status)).c_str());
    return;
  }
  for (auto _ : state) {
    status = U_ZERO_ERROR;
    int32_t len = u_shapeArabic(src, n, reinterpret_cast<UChar*>(shaped.data()), n,
                                U_SHAPE_LETTERS_SHAPE | U_SHAPE_LAMALEF_NEAR, &status);
    if (U_FAILURE(status)) {
      state.SkipWithError((std::string("u_shapeArabic: ") + u_errorName(status)).c_str());
      break;
    }
    ubidi_setPara(bidi, reinterpret_cast<const UChar*>(shaped.data()), len, UBIDI_RTL, nullptr, &status);
    if (U_FAILURE(status)) {
      state.SkipWithError((std::string("ubidi_setPara: ") + u_errorName(status)).c_str());
      break;
    }
    len = ubidi_writeReordered(bidi, reinterpret_cast<UChar*>(visual.data()), n, UBIDI_DO_MIRRORING, &status);
    if (U_FAILURE(status) || len <= 0) {
      state.SkipWithError((std::string("ubidi_writeReordered: ") + u_errorName(status)).c_str());
      break;
    }
    benchmark::DoNotOptimize(len);
    benchmark::DoNotOptimize(visual.data());
  }
  ubidi_close(bidi);
}
BENCHMARK(BM_IcuShapeAndReorder);

}  // namespace

BENCHMARK_MAIN();
