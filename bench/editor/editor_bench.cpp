// The compressor editor's costs, hosted headless on the real effect and
// pictures:
//   BM_FullPaint       the whole panel repainted through the paint message (target < 2 ms)
//   BM_FullPaintScaled the same at display scale 1.5, 2 and 3 (target at 2: < 2 ms)
//   BM_IdleNothing     an idle pass with nothing changed                   (target < 20 us)
//   BM_IdleDotOnly     an idle pass with only the level dot moving         (target < 0.2 ms)
//   BM_IdleBandMeters  an idle pass with every band's meters moving          (target < 0.3 ms)
//   BM_CurveDragStep   one step of a curve-point drag: move, redraw, parameter set
//                      (target < 1 ms; per step = 1 / items_per_second)
#include <benchmark/benchmark.h>

#include <vector>

#include "editor/compressor_editor.h"
#include "editor/displays/curve_display.h"
#include "editor/editor_installation.h"
#include "effect/compressor_effect.h"
#include "effect/effect_descriptor.h"
#include "effect/param_set.h"
#include "gui/panel.h"
#include "gui/tick_source.h"
#include "platform/display_scale.h"
#include "platform/headless/headless.h"
#include "platform/window.h"

namespace {

namespace hl = platform::headless;

int32_t host(EffectDescriptor*, int32_t opcode, int32_t, int32_t, void*, float) {
    return opcode == HOST_OPCODE_VERSION ? 1 : 0;
}

uint32_t gTicks = 0;
uint32_t steppingTicks() { return gTicks += 20; }  // every idle pass may run

void pump() {
    platform::Message msg;
    while (platform::peekMessage(msg, true)) platform::dispatchMessage(msg);
}

struct Fixture {
    EffectDescriptor* fx = nullptr;
    CCompressorEditor* editor = nullptr;
    platform::WindowHandle window = nullptr;

    Fixture() {
        hl::startHeadless();
        hl::setPollPacing(false);
        gui::setTickSource(&steppingTicks);
        installCompressorEditor();
        platform::WindowClass wc;
        wc.name = "EDITORBENCHHOST";
        wc.procedure = &platform::defaultWindowProcedure;
        platform::registerWindowClass(wc);
        window = platform::createWindow(wc.name, "bench",
                                        platform::kStylePopup | platform::kStyleVisible, 0, 0, 0,
                                        615, 312, nullptr);
        fx = createEffect(&host);
        fx->dispatch(fx, EFFECT_EDITOR_OPEN, 0, 0, window, 0.0f);
        editor = static_cast<CCompressorEditor*>(CEffect::fromDescriptor(fx)->editor());
        pump();
        idle();
    }
    ~Fixture() {
        fx->dispatch(fx, EFFECT_EDITOR_CLOSE, 0, 0, nullptr, 0.0f);
        fx->dispatch(fx, EFFECT_CLOSE, 0, 0, nullptr, 0.0f);
        platform::destroyWindow(window);
        gui::setTickSource(nullptr);
    }
    void idle() { fx->dispatch(fx, EFFECT_EDITOR_IDLE, 0, 0, nullptr, 0.0f); }
    CParamSet& params() {
        return *static_cast<CCompressorEffect*>(CEffect::fromDescriptor(fx))->paramSet();
    }
};

void BM_FullPaint(benchmark::State& state) {
    Fixture f;
    for (auto _ : state) {
        platform::invalidateRect(f.editor->panel()->window(), nullptr, false);
        platform::updateWindow(f.editor->panel()->window());
    }
}
BENCHMARK(BM_FullPaint)->Unit(benchmark::kMicrosecond);

// The argument is the scale in halves (3 = 1.5x); the scale holds for the
// windows made while it is set.
void BM_FullPaintScaled(benchmark::State& state) {
    platform::setDisplayScale(static_cast<double>(state.range(0)) / 2.0);
    {
        Fixture f;
        for (auto _ : state) {
            platform::invalidateRect(f.editor->panel()->window(), nullptr, false);
            platform::updateWindow(f.editor->panel()->window());
        }
    }
    platform::setDisplayScale(1.0);
}
BENCHMARK(BM_FullPaintScaled)->Arg(3)->Arg(4)->Arg(6)->Unit(benchmark::kMicrosecond);

void BM_IdleNothing(benchmark::State& state) {
    Fixture f;
    f.params().setValue(kParamPeak, -1.0f);
    f.idle();
    int passes = 0;  // proves every pass really ran (it hands the meter back)
    for (auto _ : state) {
        f.params().setPeakTaken(0);
        f.idle();
        passes += f.params().peakTaken();
    }
    state.counters["passes_run"] = double(passes) / double(state.iterations());
}
BENCHMARK(BM_IdleNothing)->Unit(benchmark::kMicrosecond);

void BM_IdleDotOnly(benchmark::State& state) {
    Fixture f;
    f.idle();
    bool high = false;
    for (auto _ : state) {
        // A new meter value each pass, as the audio side publishes one per block.
        f.params().setValue(kParamPeak, high ? 0.5f : 0.05f);
        high = !high;
        f.idle();
    }
}
BENCHMARK(BM_IdleDotOnly)->Unit(benchmark::kMicrosecond);

void BM_IdleBandMeters(benchmark::State& state) {
    Fixture f;
    f.params().setValue(kParamBands, 5.0f);
    f.fx->dispatch(f.fx, EFFECT_EDITOR_CLOSE, 0, 0, nullptr, 0.0f);
    f.fx->dispatch(f.fx, EFFECT_EDITOR_OPEN, 0, 0, f.window, 0.0f);
    f.editor = static_cast<CCompressorEditor*>(CEffect::fromDescriptor(f.fx)->editor());
    pump();
    f.idle();
    auto& meters = static_cast<CCompressorEffect*>(CEffect::fromDescriptor(f.fx))->bandMeters();
    dsp::CBandMeterPublisher::Reading r;
    r.bands = 5;
    int n = 0;
    for (auto _ : state) {
        // What a block publishes: every band's level and gain a little different.
        ++n;
        for (int b = 0; b < r.bands; ++b) {
            r.level[b] = 0.05f + 0.4f * float((n * (b + 3)) % 17) / 17.0f;
            r.gain[b] = 1.0f - 0.5f * float((n * (b + 5)) % 13) / 13.0f;
        }
        meters.publish(r);
        f.idle();
    }
}
BENCHMARK(BM_IdleBandMeters)->Unit(benchmark::kMicrosecond);

void BM_CurveDragStep(benchmark::State& state) {
    Fixture f;
    const int steps = 64;
    platform::WindowHandle panel = f.editor->panel()->window();
    auto screen = [&](int x, int y) { return hl::screenPoint(panel, platform::Point{x, y}); };
    for (auto _ : state) {
        // Press on the active band's line (inserting a point) and drag it up and down.
        hl::pressAt(panel, platform::Point{469, 151});
        std::vector<hl::InputStep> script;
        for (int i = 0; i < steps; ++i)
            script.push_back({screen(469, 151 + (i % 16) * 2), platform::kHeldLeftButton});
        script.push_back({screen(469, 151), 0});
        hl::setInputScript(script);
        pump();
        state.PauseTiming();
        // Back to the straight line for the next round.
        BandCurveRecord flat[kBandCount] = {};
        for (BandCurveRecord& r : flat) {
            r.x[1] = r.y[1] = 1.0f;
            r.count = 2;
        }
        f.editor->setParameterData(kParamCurves, flat, sizeof flat, 0);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * steps);
}
BENCHMARK(BM_CurveDragStep)->Unit(benchmark::kMicrosecond);

}  // namespace
