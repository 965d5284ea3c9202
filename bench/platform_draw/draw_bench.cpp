// What one paint of the editor panel (615 x 312) costs in its parts.

#include <benchmark/benchmark.h>

#include "platform/draw_context.h"

namespace {

using namespace platform;

// Times single drawing operations on an in-memory surface the size of the panel, so the cost of a
// paint can be split between copies, fills, text, lines and curves. Each benchmark prepares its
// surface and drawing state before the timed loop, which leaves only the draw calls in the figure.
// Every loop hands the target's pixels to DoNotOptimize so that the compiler can't drop the
// drawing as unused. Targets are not cleared between iterations.
constexpr int kWidth = 615;
constexpr int kHeight = 312;

Surface pictureWithWhiteHoles() {
    Surface s(kWidth, kHeight);
    // The pattern is 8 x 8 cells with every third diagonal white: (0, 0) gives 0 and is white, (8,
    // 0) gives 1 and is coloured, (16, 8) gives 3 % 3 = 0 and is white again.
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            s.at(x, y) = ((x / 8 + y / 8) % 3 == 0) ? kWhitePixel : toPixel(makeColor(x, y, 60));
    return s;
}

void BM_CopyWholePanel(benchmark::State& state) {
    Surface target(kWidth, kHeight), picture = pictureWithWhiteHoles();
    DrawContext dc(target);
    for (auto _ : state) {
        dc.copyFrom(picture, {0, 0}, {kWidth, kHeight}, {0, 0});
        benchmark::DoNotOptimize(target.data());
    }
}
BENCHMARK(BM_CopyWholePanel);

void BM_KeyedCopyWholePanel(benchmark::State& state) {
    Surface target(kWidth, kHeight), picture = pictureWithWhiteHoles();
    DrawContext dc(target);
    for (auto _ : state) {
        // Picture, size and offsets match the plain copy, so the difference between the two
        // figures is the price of keying.
        dc.copyKeyedFrom(picture, {0, 0}, {kWidth, kHeight}, {0, 0});
        benchmark::DoNotOptimize(target.data());
    }
}
BENCHMARK(BM_KeyedCopyWholePanel);

void BM_FillWholePanel(benchmark::State& state) {
    Surface target(kWidth, kHeight);
    DrawContext dc(target);
    for (auto _ : state) {
        dc.fillRect({0, 0, kWidth, kHeight}, makeColor(1, 2, 3));
        benchmark::DoNotOptimize(target.data());
    }
}
BENCHMARK(BM_FillWholePanel);

// A value readout: "-24.0 dB" in Arial 11, centred in its box.
void BM_TextLabel(benchmark::State& state) {
    Surface target(kWidth, kHeight);
    DrawContext dc(target);
    dc.setFont(Font::create(FontRequest{"Arial", 11}));
    dc.setBackgroundMode(BackgroundMode::Transparent);
    for (auto _ : state) {
        dc.drawText("-24.0 dB", {290, 56, 342, 67}, kTextCenter | kTextVCenter);
        benchmark::DoNotOptimize(target.data());
    }
}
BENCHMARK(BM_TextLabel);

// A 2-pixel curve of 200 points across a display, as the characteristic
// display draws one band.
void BM_WidePolyline(benchmark::State& state) {
    Surface target(kWidth, kHeight);
    DrawContext dc(target);
    dc.setPen(Pen{PenStyle::Solid, static_cast<int>(state.range(0)), makeColor(255, 200, 0)});
    std::vector<Point> points;
    // x runs from 10 to 607, inside the panel; y jumps within 100 to 199, e.g. i = 2 gives 174 and
    // i = 3 gives 111.
    for (int i = 0; i < 200; ++i) points.push_back({10 + i * 3, 150 + (i * 37 % 100) - 50});
    for (auto _ : state) {
        dc.polyline(points.data(), static_cast<int>(points.size()));
        benchmark::DoNotOptimize(target.data());
    }
}
// The argument is the pen width read through state.range(0).
BENCHMARK(BM_WidePolyline)->Arg(1)->Arg(2);

void BM_ArcsAndDots(benchmark::State& state) {
    Surface target(kWidth, kHeight);
    DrawContext dc(target);
    dc.setPen(Pen{PenStyle::Solid, 1, makeColor(255, 255, 255)});
    dc.setBrush(Brush{BrushStyle::Solid, makeColor(0, 255, 0)});
    for (auto _ : state) {
        // One iteration draws both shapes, so the figure is their sum.
        dc.arc({100, 100, 121, 121}, {110, 100}, {100, 110});
        dc.ellipse({200, 100, 209, 109});
        benchmark::DoNotOptimize(target.data());
    }
}
BENCHMARK(BM_ArcsAndDots);

}  // namespace
