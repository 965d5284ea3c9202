// CPU use of a widget-style drag loop: for two seconds, poll the buttons and
// the cursor, redraw a 300 x 150 area where the cursor is (as a display does),
// ask for idle time every 50 ms; the platform pumps, presents and paces.
// Reported as the process's CPU time over the wall time, in % of one core
// (target: under 20 %).
//
//   Headless      scripted input, in-memory screen
//   Sdl           a real SDL window; needs a display (scripts/with-xvfb.sh
//                 bench_platform), skipped otherwise. The X server's own work
//                 is not counted.

#include <benchmark/benchmark.h>

#include <ctime>

#include "platform/backend.h"
#include "platform/clock.h"
#include "platform/draw_context.h"
#include "platform/headless/headless.h"
#include "platform/input.h"
#include "platform/sdl/sdl_backend.h"
#include "platform/window.h"

namespace platform {
namespace {

constexpr unsigned kLoopMs = 2000;

double processSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

LResult plainProcedure(WindowHandle w, std::uint32_t message, WParam wparam, LParam lparam) {
    return defaultWindowProcedure(w, message, wparam, lparam);
}

WindowHandle makeWindow() {
    if (!isWindowClassRegistered("BENCHWND")) {
        WindowClass c;
        c.name = "BENCHWND";
        c.procedure = &plainProcedure;
        c.background = 0x000000;
        registerWindowClass(c);
    }
    WindowHandle w = createWindow("BENCHWND", "Drag loop", 0, 0, 194, 164, 625, 387, nullptr);
    showWindow(w);
    Message m;
    while (peekMessage(m)) dispatchMessage(m);
    return w;
}

// The loop under test; `endless` keeps going for the whole time whatever the
// buttons say (the desktop run has no one holding a button).
void dragLoop(benchmark::State& state, WindowHandle w, bool endless) {
    DrawContext* dc = getDC(w);
    unsigned polls = 0;
    std::uint32_t lastIdle = tickCount();
    const double cpuStart = processSeconds();
    const std::uint32_t start = tickCount();
    while (tickCount() - start < kLoopMs) {
        const unsigned held = heldKeys();
        if (!endless && !(held & kHeldLeftButton)) break;
        ++polls;
        Point p;
        cursorPos(w, p);
        const int x = 20 + (p.x % 280 + 280) % 280;
        dc->fillRect(Rect{20, 60, 320, 210}, 0x202020);
        dc->setPen(Pen{PenStyle::Solid, 1, 0x00FFFF});
        dc->moveTo(Point{20, 135});
        dc->lineTo(Point{x, 60 + (p.y % 150 + 150) % 150});
        dc->lineTo(Point{320, 135});
        if (tickCount() - lastIdle >= 50) lastIdle = tickCount();  // the host's idle request
    }
    const double cpu = processSeconds() - cpuStart;
    const double wall = (tickCount() - start) / 1000.0;
    releaseDC(w, dc);
    state.counters["cpu_percent_of_one_core"] = 100.0 * cpu / wall;
    state.counters["polls_per_second"] = polls / wall;
}

void BM_PollingDragLoopHeadless(benchmark::State& state) {
    headless::startHeadless();
    WindowHandle w = makeWindow();
    for (auto _ : state) {
        std::vector<headless::InputStep> script;
        for (int i = 0; i < 2000; ++i) {
            script.push_back(
                {Point{300 + i % 200, 300 + (i / 3) % 100}, kHeldLeftButton | kHeldShift});
        }
        headless::setInput({Point{300, 300}, kHeldLeftButton});
        headless::setInputScript(script);
        dragLoop(state, w, false);
    }
    destroyWindow(w);
    installBackend(nullptr);
}
BENCHMARK(BM_PollingDragLoopHeadless)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_PollingDragLoopSdl(benchmark::State& state) {
    std::string error;
    if (!sdl::startSdl(&error)) {
        state.SkipWithError(("no display: " + error).c_str());
        for (auto _ : state) {
        }
        return;
    }
    WindowHandle w = makeWindow();
    for (auto _ : state) dragLoop(state, w, true);
    destroyWindow(w);
    installBackend(nullptr);
}
BENCHMARK(BM_PollingDragLoopSdl)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace platform
