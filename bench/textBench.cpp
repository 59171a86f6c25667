// The HUD's texts: drawText of each string the bar shows, at the bar's size, and the number
// formatting behind them.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "text/BitmapFont.h"
#include "text/drawText.h"

namespace {

constexpr float BarTextSize = 1.0f / 12.0f;
const char* const HudStrings[] = {"SCORE: ", "000000", "LIVES: ", "  3", " 1"};

void drawTextBench(benchmark::State& state) {
  const char* text = HudStrings[state.range(0)];
  for (auto _ : state) {
    benchmark::DoNotOptimize(drawText(gameFont, text, BarTextSize, 0.2f, 0.01f, 0xFFFFFFFF, 0.0f));
  }
  state.SetLabel(text);
}

void drawHudTextsBench(benchmark::State& state) {
  for (auto _ : state) {
    for (const char* text : HudStrings) {
      benchmark::DoNotOptimize(
          drawText(gameFont, text, BarTextSize, 0.2f, 0.01f, 0xFFFFFFFF, 0.0f));
    }
  }
  state.counters["per_call"] = benchmark::Counter(
      5, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// Field lengths as the HUD uses them: score (6 digits, zeros), lives (3, blanks), wave (2).
void formatNumberBench(benchmark::State& state) {
  int length = static_cast<int>(state.range(0));
  bool zeroPad = state.range(1) != 0;
  char buffer[8];
  uint32_t value = 0;
  for (auto _ : state) {
    formatNumber(buffer, length, value, zeroPad);
    benchmark::DoNotOptimize(buffer);
    value = (value + 1237) % 1000000;
  }
}

}  // namespace

BENCHMARK(drawTextBench)->Name("DrawText")->DenseRange(0, 4);
BENCHMARK(drawHudTextsBench)->Name("DrawText/HudBar");
BENCHMARK(formatNumberBench)->Name("FormatNumber")->Args({7, 1})->Args({4, 0})->Args({3, 0});
