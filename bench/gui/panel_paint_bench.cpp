// Paint costs of an editor-sized panel (615 x 312) with a background picture
// and ten widgets like the compressor editor's: four switches, two readouts,
// a popup, a 24 x 24 dial and two graphs, all three drawn offscreen.
//   BM_FullPaint   a whole repaint through the window's paint message (target < 2 ms)
//   BM_IdleNothing an idle update pass with nothing changed         (target < 20 us)
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "gui/offscreen_painter.h"
#include "gui/panel.h"
#include "gui/picture.h"
#include "gui/popup_picture.h"
#include "gui/toggle_switch.h"
#include "gui/value_display.h"
#include "platform/headless/headless.h"
#include "platform/resources.h"
#include "platform/window.h"

namespace {

// Counts draws by all Graph widgets together; each benchmark zeroes it after building its Fixture,
// so paints during setup are left out.
int gGraphDraws = 0;  // proves the paints really reach the widgets

enum : int { kBack = 9501, kSwitch = 9502, kAbout = 9503, kReadout = 9504 };

// Registers a w x h bitmap under id. The pattern adds 0 to 63 to base, so only the lowest byte
// varies: the brightest base here ends in C0, and C0 + 3F = FF, so nothing carries into the next
// colour byte.
void registerPicture(int id, int w, int h, platform::Pixel base) {
    auto* pixels = new std::vector<platform::Pixel>(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            (*pixels)[static_cast<size_t>(y) * w + x] =
                base + static_cast<platform::Pixel>((x ^ y) & 0x3F);
    platform::registerResourcePixels(platform::ResourceKind::Bitmap, id, w, h, pixels->data());
}

// A graph drawn offscreen and copied in one step, like the editor's displays.
class Graph : public CParamWidget {
public:
    explicit Graph(const CBounds& b) : CParamWidget(b, nullptr, 2) {}
    // Everything is drawn in the offscreen's own coordinates, from (0, 0) to the widget's size;
    // only the final copyTo places it at bounds_ on the panel.
    void draw(CPainter& p) override {
        ++gGraphDraws;
        COffscreenPainter off(panel_, bounds_.width(), bounds_.height(), kBlack);
        off.setLineColour(CRgb(150, 100, 0));
        off.setLineStyle(1);
        // One vertical line every 20 pixels: two on the 24-wide dial (x = 0 and 20), sixteen on
        // the 312-wide graph.
        for (int x = 0; x < bounds_.width(); x += 20) {
            off.moveTo(CPos(x, 0));
            off.lineTo(CPos(x, bounds_.height()));
        }
        off.setLineStyle(0);
        off.setLineColour(CRgb(100, 255, 0));
        CPos curve[64];
        // Dividing by 63 spreads the 64 points over the full width. The sine keeps y between 0.1
        // and 0.9 of the height, 10 to 95 on the 106-high graph, and value_ shifts its phase.
        for (int i = 0; i < 64; ++i)
            curve[i] =
                CPos(i * bounds_.width() / 63,
                     static_cast<int>(bounds_.height() * (0.5 + 0.4 * std::sin(i * 0.2 + value_))));
        off.drawPolyline(curve, 64);
        off.selectFont(kFontSmall, 0);
        off.setTextColour(kWhite);
        off.drawText("1k", CBounds(2, 2, 30, 12), false, 0);
        off.copyTo(p, bounds_, CPos(0, 0));
        lastDrawn_ = value_;
    }
};

// A headless host window with the panel inside it. The pictures are registered before any CPicture
// asks for their ids, and the window class before the window is created.
struct Fixture {
    platform::WindowHandle host = nullptr;
    CPanel* panel = nullptr;
    Fixture() {
        platform::headless::startHeadless();
        registerPicture(kBack, 615, 312, 0x00303840);
        registerPicture(kSwitch, 27, 26, 0x00406040);
        registerPicture(kAbout, 609, 306, 0x00E0D0C0);
        registerPicture(kReadout, 53, 12, 0x00101010);
        platform::WindowClass wc;
        wc.name = "BENCHHOST";
        wc.procedure = &platform::defaultWindowProcedure;
        platform::registerWindowClass(wc);
        host = platform::createWindow("BENCHHOST", "bench",
                                      platform::kStylePopup | platform::kStyleVisible, 0, 0, 0, 615,
                                      312, nullptr);
        panel = new CPanel(CBounds(0, 0, 615, 312), host, nullptr);
        CPicture* back = new CPicture(kBack);
        panel->setBackground(back);
        // Each picture is handed to its user first and forgotten here afterwards; the switch
        // picture is shared, so it is forgotten only after all four switches have it.
        back->forget();
        CPicture* sw = new CPicture(kSwitch);
        // Each switch is 27 x 13, half the height of its 27 x 26 picture.
        for (int top : {82, 262, 256, 270})
            panel->addWidget(new CToggleSwitch(CBounds(56, top, 83, top + 13), nullptr, 4, sw));
        sw->forget();
        CPicture* readoutPic = new CPicture(kReadout);
        auto* readout = new CValueDisplay(CBounds(290, 56, 342, 67), readoutPic, 0);
        readoutPic->forget();
        readout->setFontId(kFontCompact);
        panel->addWidget(readout);
        panel->addWidget(
            new CValueDisplay(CBounds(400, 270, 470, 284), nullptr, kValueShadow | kValueFrame3D));
        CPicture* about = new CPicture(kAbout);
        panel->addWidget(new CPopupPicture(CBounds(283, 252, 360, 281), nullptr, 0, about,
                                           CBounds(0, 0, 609, 306), CPos()));
        about->forget();
        panel->addWidget(new Graph(CBounds(247, 41, 271, 65)));
        panel->addWidget(new Graph(CBounds(40, 110, 352, 216)));
        panel->addWidget(new Graph(CBounds(386, 68, 576, 258)));
        // Handles the messages setup left queued, so they don't fall into the measured loop.
        pump();
    }
    // The panel goes first, while the host window it was built in still exists.
    ~Fixture() {
        delete panel;
        platform::destroyWindow(host);
    }
    static void pump() {
        platform::Message msg;
        while (platform::peekMessage(msg, true)) platform::dispatchMessage(msg);
    }
};

void BM_FullPaint(benchmark::State& state) {
    Fixture f;
    gGraphDraws = 0;
    for (auto _ : state) {
        // A null rectangle marks the whole window, and updateWindow paints within the call, so
        // each iteration carries its own full paint.
        platform::invalidateRect(f.panel->window(), nullptr, false);
        platform::updateWindow(f.panel->window());
    }
    // With three graphs on the panel, one draw of each per repaint gives 3.
    state.counters["graphs_per_paint"] =
        static_cast<double>(gGraphDraws) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_FullPaint)->Unit(benchmark::kMicrosecond);

void BM_IdleNothing(benchmark::State& state) {
    Fixture f;
    f.panel->idle();  // everything drawn once
    gGraphDraws = 0;
    for (auto _ : state) f.panel->idle();
    // A total, not an average, so even a single redraw in a long run shows; 0 means the idle
    // passes drew no graph.
    state.counters["graph_draws"] = gGraphDraws;
}
BENCHMARK(BM_IdleNothing)->Unit(benchmark::kMicrosecond);

}  // namespace
