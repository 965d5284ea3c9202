// Costs of the graphic displays on a headless panel of the editor's size.
//   BM_CurvePointDragStep   one step of a curve-point drag through the real mouse
//                           loop: move, redraw, curves into the parameter set
//                           (target < 1 ms a step)
//   BM_BorderDragStep       the same for a band border with its change code
//   BM_CurveDisplayPaint    a full paint of the Characteristic display
//   BM_CurveAreaUpdate      its idle redraw of the curve area (the level dot moved)
//   BM_BandDisplayPaint     a full paint of the Frequency Bands display
// Both full paints together are well within the editor's 2 ms full paint.
#include <benchmark/benchmark.h>

#include <vector>

#include "editor/displays/band_display.h"
#include "editor/displays/curve_display.h"
#include "editor/displays/curve_model.h"
#include "effect/param_set.h"
#include "effect/program_chunk.h"
#include "gui/painter.h"
#include "gui/panel.h"
#include "gui/panel_editor.h"
#include "gui/widget_listener.h"
#include "platform/headless/headless.h"
#include "platform/window.h"

namespace {

namespace hl = platform::headless;

class NoEffectEditor : public CPanelEditor {
public:
    NoEffectEditor() : CPanelEditor(nullptr) {}
    void build(platform::WindowHandle parent) {
        panel_ = new CPanel(CBounds(0, 0, 615, 312), parent, this);
    }
    void close() override {
        delete panel_;
        panel_ = nullptr;
    }
};

// What the compressor editor does with a change of the curve display: the
// curves go into the parameter set.
class CurveListener : public CWidgetListener {
public:
    void valueChanged(CPainter&, CParamWidget* w) override {
        auto* d = static_cast<CCurveDisplay*>(w);
        d->getCurves(curves);
        params.setData(kParamCurves, curves, kCurveBlobSize, 0);
        ++changes;
    }
    CParamSet params;
    BandCurveRecord curves[kBandCount] = {};
    long changes = 0;
};

class BandListener : public CWidgetListener {
public:
    void valueChanged(CPainter&, CParamWidget* w) override {
        auto* d = static_cast<CBandDisplay*>(w);
        const int code = d->takeChangeCode();
        if (code & CBandDisplay::kBorderMoved) {
            const int k = code & 15;
            if (k >= 1 && k <= 4) params.setValue(kParamBorder1 + k - 1, d->getBorder(k));
        }
        ++changes;
    }
    CParamSet params;
    long changes = 0;
};

struct Host {
    platform::WindowHandle window = nullptr;
    NoEffectEditor* editor = nullptr;
    Host() {
        hl::startHeadless();
        hl::setPollPacing(false);
        if (!platform::isWindowClassRegistered("BENCHDISPLAYS")) {
            platform::WindowClass wc;
            wc.name = "BENCHDISPLAYS";
            wc.procedure = &platform::defaultWindowProcedure;
            platform::registerWindowClass(wc);
        }
        window = platform::createWindow("BENCHDISPLAYS", "bench",
                                        platform::kStylePopup | platform::kStyleVisible, 0, 0, 0,
                                        615, 312, nullptr);
        editor = new NoEffectEditor();
        editor->build(window);
    }
    ~Host() {
        editor->close();
        delete editor;
        platform::destroyWindow(window);
        pump();
    }
    static void pump() {
        platform::Message msg;
        while (platform::peekMessage(msg, true)) {
            if (msg.message == platform::kMsgQuit) break;
            platform::dispatchMessage(msg);
        }
    }
    platform::WindowHandle panelWindow() const { return editor->panel()->window(); }
};

BandCurveRecord curveOf(int points, float slope) {
    BandCurveRecord r{};
    r.count = points;
    for (int i = 0; i < points; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(points - 1);
        r.x[i] = t;
        r.y[i] = t < 0.4f ? t : 0.4f + (t - 0.4f) * slope;
    }
    return r;
}

CCurveDisplay* makeCurveDisplay(Host& host, CWidgetListener* listener) {
    auto* d = new CCurveDisplay(CBounds(386, 68, 576, 258), listener, 3, 5, nullptr, CPos(0, 0));
    host.editor->panel()->addWidget(d);
    d->setGridColour(CRgb(150, 100, 0));
    d->setBandCount(5);
    BandCurveRecord records[kBandCount];
    for (int b = 0; b < kBandCount; ++b) records[b] = curveOf(6 + b, 0.3f + 0.1f * b);
    d->setCurves(records);
    d->setActiveBand(2);
    d->setLevel(0.3f);
    Host::pump();  // first paint
    return d;
}

constexpr int kStepsPerDrag = 64;

// Presses at start, then walks kStepsPerDrag held steps start + offset(i) and
// releases, once per iteration; the "step" counter is the time of one step.
template <typename Offset>
void runDrag(benchmark::State& state, Host& host, CPos start, Offset offset) {
    std::vector<hl::InputStep> script;
    for (int i = 1; i <= kStepsPerDrag; ++i) {
        const CPos d = offset(i);
        script.push_back({hl::screenPoint(host.panelWindow(), {start.x + d.x, start.y + d.y}),
                          platform::kHeldLeftButton});
    }
    script.push_back({hl::screenPoint(host.panelWindow(), {start.x, start.y}), 0});
    for (auto _ : state) {
        hl::pressAt(host.panelWindow(), platform::Point{start.x, start.y});
        hl::setInputScript(script);
        Host::pump();
    }
    state.counters["step"] = benchmark::Counter(
        static_cast<double>(kStepsPerDrag),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// One drag of kStepsPerDrag steps per iteration through the panel's mouse
// dispatch and the display's own loop; the figure is per step.
void BM_CurvePointDragStep(benchmark::State& state) {
    Host host;
    CurveListener listener;
    CCurveDisplay* d = makeCurveDisplay(host, &listener);
    const CPos p = d->curve(2)->getPoint(4);
    const CPos start(p.x + 386, p.y + 68);
    runDrag(state, host, start,
            [](int i) { return CPos(0, (i % 16) < 8 ? -(i % 8) : (i % 8) - 8); });
    state.counters["changes"] = static_cast<double>(listener.changes);
}
BENCHMARK(BM_CurvePointDragStep)->Unit(benchmark::kMillisecond);

void BM_BorderDragStep(benchmark::State& state) {
    Host host;
    BandListener listener;
    auto* d = new CBandDisplay(CBounds(40, 110, 352, 216), &listener, 2, 5, 44100, nullptr);
    host.editor->panel()->addWidget(d);
    d->setBandCount(5, true);
    d->setGainRange(-12.0f, 12.0f);
    d->setPinOuterBorders(true);
    d->setAddRemoveEnabled(true);
    d->setShowActive(true);
    d->setActiveBand(1);
    Host::pump();
    const CPos h = d->borderHandle(2);
    const CPos start(h.x + 40, h.y + 110);
    runDrag(state, host, start,
            [](int i) { return CPos((i % 16) < 8 ? (i % 8) : 8 - (i % 8), 0); });
    state.counters["changes"] = static_cast<double>(listener.changes);
}
BENCHMARK(BM_BorderDragStep)->Unit(benchmark::kMillisecond);

// Paints straight onto the panel window's context, as a full paint does.
void BM_CurveDisplayPaint(benchmark::State& state) {
    Host host;
    CurveListener listener;
    CCurveDisplay* d = makeCurveDisplay(host, &listener);
    platform::DrawContext* context = platform::getDC(host.panelWindow());
    CPainter p(host.editor->panel(), context, host.panelWindow());
    for (auto _ : state) d->draw(p);
    platform::releaseDC(host.panelWindow(), context);
}
BENCHMARK(BM_CurveDisplayPaint)->Unit(benchmark::kMicrosecond);

void BM_CurveAreaUpdate(benchmark::State& state) {
    Host host;
    CurveListener listener;
    CCurveDisplay* d = makeCurveDisplay(host, &listener);
    platform::DrawContext* context = platform::getDC(host.panelWindow());
    CPainter p(host.editor->panel(), context, host.panelWindow());
    float level = 0.1f;
    for (auto _ : state) {
        level = level > 0.9f ? 0.1f : level + 0.01f;
        d->setLevel(level);
        d->update(p);
    }
    platform::releaseDC(host.panelWindow(), context);
}
BENCHMARK(BM_CurveAreaUpdate)->Unit(benchmark::kMicrosecond);

void BM_BandDisplayPaint(benchmark::State& state) {
    Host host;
    auto* d = new CBandDisplay(CBounds(40, 110, 352, 216), nullptr, 2, 5, 44100, nullptr);
    host.editor->panel()->addWidget(d);
    d->setBandCount(5, true);
    d->setGainRange(-12.0f, 12.0f);
    d->setShowActive(true);
    d->setActiveBand(1);
    Host::pump();
    platform::DrawContext* context = platform::getDC(host.panelWindow());
    CPainter p(host.editor->panel(), context, host.panelWindow());
    for (auto _ : state) d->draw(p);
    platform::releaseDC(host.panelWindow(), context);
}
BENCHMARK(BM_BandDisplayPaint)->Unit(benchmark::kMicrosecond);

}  // namespace
