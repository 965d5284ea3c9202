// The demo with the compressor's own editor (a process of its own, so the
// editor's one-time set-up is not shared with the recording editor's tests):
// a preset chosen from the menu moves the editor's widgets and its pixels.
#include "demo_fixture.h"
#include "editor/compressor_editor.h"
#include "editor/displays/band_display.h"
#include "editor/editor_installation.h"
#include "editor/output_dial.h"
#include "effect/effect_base.h"
#include "gui/toggle_switch.h"
#include "platform/menu.h"

namespace demotest {
namespace {

// With the compressor's own editor: a preset from the menu moves its widgets.
class PresetsInTheRealEditor : public DemoFixture {
protected:
    void SetUp() override {
        setenv("COMPRESSOR_DEMO_AUDIO", "null", 1);
        platform::headless::startHeadless(1024, 768);
        platform::headless::setPollPacing(false);
        registerEmbeddedResources();
        installCompressorEditor();
        start();
        ASSERT_FALSE(quit.has_value());
        platform::destroyWindow(demo()->info()->handle());
        pump();
    }
    // Opens the menu with the Preset button and picks the item.
    void choose(int item) {
        platform::Point corner{613, 46};
        platform::clientToScreen(mainHandle(), corner);
        const platform::PopupMenuLayout layout = platform::popupMenuLayout(
            demo()->menu(), platform::kMenuRightAlign, corner.x, corner.y, mainHandle());
        const platform::Point pick{
            layout.screen.left + 10,
            layout.itemTop + (item - 1) * layout.itemHeight + layout.itemHeight / 2};
        platform::headless::setInputScript(
            {{pick, 0}, {pick, 0}, {pick, platform::kHeldLeftButton}, {pick, 0}, {pick, 0}});
        click(mainHandle(), 590, 38);
        pump();
    }
    float gain() const {
        EffectDescriptor* d = app->plugWnd()->effectDescriptor();
        return d->getParameter(d, 0);
    }
    CCompressorEditor* editor() const {
        auto* effect = static_cast<CEffect*>(app->plugWnd()->effectDescriptor()->object);
        return dynamic_cast<CCompressorEditor*>(effect->editor());
    }
};

TEST_F(PresetsInTheRealEditor, AcousticGuitarMovesDialSwitchesAndDisplays) {
    ASSERT_NE(editor(), nullptr);
    ASSERT_TRUE(editor()->isOpen());
    const platform::Surface before = client(mainHandle());
    choose(4);  // "Acoustic Guitar": -6.5 dB, 4 bands, band 3 active, soft clipping off
    EXPECT_NEAR(gain(), 0.22916667f, 1e-5);  // the effect has it
    // The panel redraws on its idle passes (the plug window's 50 ms timer).
    for (int waited = 0; waited < 300; waited += 10) {
        platform::waitMessage(10);
        pump();
    }
    EXPECT_NEAR(editor()->outputDial()->getValue(), 0.22916667f, 1e-5);
    EXPECT_EQ(editor()->bandsDisplay()->bandCount(), 4);
    EXPECT_EQ(editor()->bandsDisplay()->activeBand(), 2);
    EXPECT_EQ(editor()->softClipSwitch()->getValue(), 0.0f);
    EXPECT_EQ(editor()->curves()[0].count, 6);
    // And the panel shows it.
    const platform::Surface after = client(mainHandle());
    int changed = 0;
    for (int y = 47; y < 359; ++y)
        for (int x = 0; x < 615; ++x) changed += before.at(x, y) != after.at(x, y);
    EXPECT_GT(changed, 1000);
}

}  // namespace
}  // namespace demotest
