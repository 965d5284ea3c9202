// One user action through the whole toolkit on the headless screen: a click
// on a switch in an open editor reaches the switch through the panel window,
// the switch shows its new image at once, the editor hears of it and moves a
// readout, and the readout changes on screen with the next idle pass only.
#include <gtest/gtest.h>

#include <cstdio>

#include "gui/panel.h"
#include "gui/panel_editor.h"
#include "gui/picture.h"
#include "gui/toggle_switch.h"
#include "gui/value_display.h"
#include "gui/widget_listener.h"
#include "headless_host.h"
#include "test_effect.h"
#include "test_pictures.h"

namespace hl = platform::headless;

namespace {

// Follows a simulated click from the message queue to the pixels. pump() delivers the press to the
// panel window, the panel passes it to the toggle, and the toggle reports to
// SwitchEditor::valueChanged(), which sets the readout's value; the readout is repainted in the
// editor's idle(). The test compares copies of screen areas taken between these steps, so the
// first paint and the update posted by open() must be finished before the reference copy is made.
constexpr platform::Pixel kBack = 0x00203040;
constexpr platform::Pixel kOff = 0x00A00000;
constexpr platform::Pixel kOn = 0x0000A000;
enum : int { kBackPic = 9601, kSwitchPic = 9602 };

class SwitchEditor : public CPanelEditor, public CWidgetListener {
public:
    explicit SwitchEditor(CEffect* effect) : CPanelEditor(effect) {}
    // The pictures are created by id, so both bitmaps must be registered before this runs.
    int32_t open(void* window) override {
        CPanelEditor::open(window);
        rect_ = EditorRect{0, 0, 100, 160};
        panel_ =
            new CPanel(CBounds(0, 0, 160, 100), static_cast<platform::WindowHandle>(window), this);
        CPicture* back = new CPicture(kBackPic);
        panel_->setBackground(back);
        // Drops the reference from creation; the panel took its own in setBackground().
        back->forget();
        CPicture* pic = new CPicture(kSwitchPic);
        // The editor is the listener and 1 the tag that valueChanged() looks for. The readout gets
        // no listener, so setting its value cannot lead back there.
        toggle = new CToggleSwitch(CBounds(20, 20, 47, 33), this, 1, pic);
        pic->forget();
        panel_->addWidget(toggle);
        readout = new CValueDisplay(CBounds(20, 50, 120, 70), nullptr, 0);
        readout->setConverter(
            [](float v, char* text) { std::snprintf(text, 256, v != 0.0f ? "ON" : "off"); });
        panel_->addWidget(readout);
        return 1;
    }
    // Deleting the panel deletes its widgets too, so toggle and readout dangle from here on.
    void close() override {
        delete panel_;
        panel_ = nullptr;
    }
    void valueChanged(CPainter&, CParamWidget* w) override {
        // Counted before the tag is checked, so a report from another widget would show as well.
        ++changes;
        if (w->tag() == 1) readout->setValue(w->getValue());
    }
    CToggleSwitch* toggle = nullptr;
    CValueDisplay* readout = nullptr;
    int changes = 0;
};

// Copies the part of the screen under b, given in panel coordinates. Only the top left corner is
// translated, and the right and bottom edges are left out: (20, 20, 47, 33) gives 27 by 13 pixels.
platform::Surface area(platform::WindowHandle win, CBounds b) {
    platform::Surface screen = hl::screenshot();
    platform::Point origin = hl::screenPoint(win, platform::Point{b.left, b.top});
    platform::Surface out(b.width(), b.height());
    for (int y = 0; y < b.height(); ++y)
        for (int x = 0; x < b.width(); ++x) out.at(x, y) = screen.at(origin.x + x, origin.y + y);
    return out;
}

// Loops over the size of a, so b must be at least as large; the callers pass two copies of the
// same bounds.
bool same(const platform::Surface& a, const platform::Surface& b) {
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.at(x, y) != b.at(x, y)) return false;
    return true;
}

TEST(EditorCycle, ClickRedrawsTheSwitchAtOnceAndTheReadoutOnTheNextIdle) {
    testpics::registerBitmap(kBackPic, 160, 100, [](int, int) { return kBack; });
    // Two images of 13 rows stacked in one bitmap: the upper for value 0, the lower for value 1.
    testpics::registerBitmap(kSwitchPic, 27, 26, [](int, int y) { return y < 13 ? kOff : kOn; });
    testhost::HostWindow host;
    testeffect::TestEffect effect;
    auto* editor = new SwitchEditor(&effect);
    ASSERT_EQ(editor->open(host.window), 1);
    testhost::HostWindow::pump();
    editor->idle();
    platform::WindowHandle win = editor->panel()->window();

    EXPECT_EQ(area(win, CBounds(0, 0, 1, 1)).at(0, 0), kBack);
    EXPECT_EQ(area(win, CBounds(20, 20, 47, 33)).at(5, 5), kOff);
    const platform::Surface readoutBefore = area(win, editor->readout->bounds());

    // One pixel beyond the drawn image, which ends at (46, 32), yet still a hit, because the click
    // test includes the right and bottom edges.
    hl::pressAt(win, platform::Point{47, 33});  // the switch's bottom-right corner
    hl::releaseAt(win, platform::Point{47, 33});
    testhost::HostWindow::pump();
    EXPECT_EQ(editor->changes, 1);
    EXPECT_EQ(editor->toggle->getValue(), 1.0f);
    // The same spot was kOff before the click; no idle pass has run since, so the switch drew
    // itself while handling it.
    EXPECT_EQ(area(win, CBounds(20, 20, 47, 33)).at(5, 5), kOn);
    EXPECT_TRUE(same(area(win, editor->readout->bounds()), readoutBefore));  // not yet

    editor->idle();
    EXPECT_FALSE(same(area(win, editor->readout->bounds()), readoutBefore));
    const platform::Surface readoutOn = area(win, editor->readout->bounds());
    editor->idle();  // nothing changed: nothing redrawn
    EXPECT_TRUE(same(area(win, editor->readout->bounds()), readoutOn));
    editor->close();
}

}  // namespace
