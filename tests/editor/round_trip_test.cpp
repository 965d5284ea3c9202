// The compressor editor wired to a real effect: what the user does reaches
// the parameter set and the engine's next block; what a program or a chunk
// sets moves every widget; the meter comes in only through the reader
// hand-shake; and the editor's guards against bad data from outside.
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>

#include "editor/displays/band_display.h"
#include "editor/displays/curve_display.h"
#include "editor/output_dial.h"
#include "effect/editor_factory.h"
#include "effect/factory_presets.h"
#include "gui/popup_picture.h"
#include "gui/toggle_switch.h"
#include "gui/value_display.h"
#include "resources/panel_layout.h"
#include "tests/editor/editor_fixture.h"

namespace pl = panel_layout;

namespace editortest {
namespace {

constexpr unsigned kLeft = platform::kHeldLeftButton;

using RoundTrip = EditorFixture;

// A parameter of 7 .. 14 in a chunk, in its own unit.
float& unit(ProgramChunk& c, int index) { return c.units[index - kParamActBand]; }
float unit(const ProgramChunk& c, int index) { return c.units[index - kParamActBand]; }

TEST_F(RoundTrip, TheInstalledFactoryGivesTheEffectItsEditorAndTheFlag) {
    EXPECT_EQ(fx->flags, 0x39);
    EditorRect* rect = nullptr;
    ASSERT_EQ(op(EFFECT_EDITOR_GET_RECT, 0, 0, &rect), 1);
    EXPECT_EQ(rect->bottom, 312);
    EXPECT_EQ(rect->right, 615);
    // Without the factory the core runs on alone.
    uninstallCompressorEditor();
    EffectDescriptor* bare = createEffect(&host);
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(bare->flags, 0x38);
    EXPECT_EQ(bare->dispatch(bare, EFFECT_EDITOR_OPEN, 0, 0, window.window, 0.0f), 0);
    bare->dispatch(bare, EFFECT_CLOSE, 0, 0, nullptr, 0.0f);
}

TEST_F(RoundTrip, DialDragReachesTheParameterAndTheNextBlock) {
    // One position a 0.1 dB step, five of them an angle step.
    EXPECT_FLOAT_EQ(editor->outputDial()->positions(), 241.0f);
    EXPECT_FLOAT_EQ(editor->outputDial()->coarseStep(), 5.0f);
    EXPECT_EQ(editor->outputDial()->editor(), editor);
    const double before = renderRms(8);
    ASSERT_GT(before, 0.05);
    // From the knob's top around to the lower right: +12 dB.
    const CPos c(editor->outputDial()->centreX(), editor->outputDial()->centreY());
    drag(CPos(c.x, c.y - 8), {CPos(c.x + 15, c.y - 15), CPos(c.x + 20, c.y),
                              CPos(c.x + 15, c.y + 14), CPos(c.x + 10, c.y + 20)});
    EXPECT_FLOAT_EQ(params().getValue(kParamGain), 12.0f);
    char text[CValueDisplay::kTextSize] = {};
    editor->outputReadout()->formatText(text);
    EXPECT_STREQ(text, "+12.0 dB");
    const double after = renderRms(8);
    EXPECT_NEAR(20.0 * std::log10(after / before), 12.0, 0.1);
}

TEST_F(RoundTrip, WheelOverTheDialStepsHalfADecibelOrATenthWithControl) {
    const platform::Point over{259, 53};
    hl::wheelAt(panelWindow(), over, 3);
    testhost::HostWindow::pump();
    EXPECT_NEAR(params().getValue(kParamGain), 1.5f, 1e-4f);
    hl::setInput({screen(CPos(259, 53)), platform::kHeldControl});
    hl::wheelAt(panelWindow(), over, -2);
    testhost::HostWindow::pump();
    hl::setInput({screen(CPos(259, 53)), 0});
    EXPECT_NEAR(params().getValue(kParamGain), 1.3f, 1e-4f);
}

TEST_F(RoundTrip, WheelOverABandsGainHandleStepsItsGainAndNothingElse) {
    CBandDisplay& bands = *editor->bandsDisplay();
    const CPos local = bands.gainHandle(2);
    const platform::Point over{local.x + bands.bounds().left, local.y + bands.bounds().top};
    hl::wheelAt(panelWindow(), over, 2);
    testhost::HostWindow::pump();
    EXPECT_NEAR(params().getValue(kParamBandGain1 + 2), 1.0f, 1e-4f);
    EXPECT_NEAR(params().getValue(kParamBandGain1 + 1), 0.0f, 1e-4f);
    EXPECT_NEAR(params().getValue(kParamGain), 0.0f, 1e-4f);
    // Over the display's empty area the wheel changes nothing.
    hl::wheelAt(panelWindow(), platform::Point{bands.bounds().left + 5, bands.bounds().top + 5}, 3);
    testhost::HostWindow::pump();
    EXPECT_NEAR(params().getValue(kParamBandGain1 + 2), 1.0f, 1e-4f);
}

TEST_F(RoundTrip, ShiftClickOnTheDialResetsTheGainToZero) {
    fx->setParameter(fx, kParamGain, 0.9f);
    idle();
    click(CPos(259, 45), kLeft | platform::kHeldShift);
    EXPECT_FLOAT_EQ(params().getValue(kParamGain), 0.0f);
    EXPECT_FLOAT_EQ(editor->outputDial()->getValue(), 0.5f);
}

TEST_F(RoundTrip, SwitchesSetTheirParametersAndTheModePairActsAsRadioButtons) {
    ASSERT_FLOAT_EQ(params().getValue(kParamType), 1.0f);  // Complex
    click(middle(pl::switchBounds(pl::kClassic)));
    EXPECT_FLOAT_EQ(params().getValue(kParamType), 0.0f);
    EXPECT_FLOAT_EQ(editor->classicSwitch()->getValue(), 1.0f);
    EXPECT_FALSE(editor->classicSwitch()->isMouseEnabled());
    EXPECT_FLOAT_EQ(editor->complexSwitch()->getValue(), 0.0f);
    EXPECT_TRUE(editor->complexSwitch()->isMouseEnabled());
    click(middle(pl::switchBounds(pl::kClassic)));  // on already: nothing
    EXPECT_FLOAT_EQ(params().getValue(kParamType), 0.0f);
    click(middle(pl::switchBounds(pl::kComplex)));
    EXPECT_FLOAT_EQ(params().getValue(kParamType), 1.0f);

    click(middle(pl::switchBounds(pl::kSolo)));
    EXPECT_FLOAT_EQ(params().getValue(kParamSolo), 1.0f);
    EXPECT_TRUE(editor->bandsDisplay()->isSolo());
    click(middle(pl::switchBounds(pl::kSoftClip)));
    EXPECT_FLOAT_EQ(params().getValue(kParamLimiter), 1.0f);
}

TEST_F(RoundTrip, TheLogoOpensTheAboutPictureAndAClickClosesIt) {
    click(middle(pl::kLogo));
    ASSERT_TRUE(editor->aboutPopup()->isOpen());
    EXPECT_EQ(editor->panel()->modalWidget(), editor->aboutPopup());
    click(middle(pl::switchBounds(pl::kSolo)));  // inside the picture: closes it only
    EXPECT_FALSE(editor->aboutPopup()->isOpen());
    EXPECT_FLOAT_EQ(params().getValue(kParamSolo), 0.0f);
}

TEST_F(RoundTrip, APresetChunkMovesEveryWidget) {
    for (int n = 1; n <= kFactoryPresetCount; ++n) {
        const ProgramChunk* preset = factoryPreset(n);
        op(EFFECT_SET_CHUNK, 1, kProgramChunkSize, const_cast<ProgramChunk*>(preset));
        idle();
        SCOPED_TRACE(n);
        EXPECT_FLOAT_EQ(editor->outputDial()->getValue(), preset->normalized[kParamGain]);
        EXPECT_FLOAT_EQ(editor->outputReadout()->getValue(), params().getValue(kParamGain));
        EXPECT_FLOAT_EQ(editor->soloSwitch()->getValue(), preset->normalized[kParamSolo]);
        EXPECT_FLOAT_EQ(editor->softClipSwitch()->getValue(), unit(*preset, kParamLimiter));
        EXPECT_FLOAT_EQ(editor->complexSwitch()->getValue(),
                        unit(*preset, kParamType) != 0.0f ? 1.0f : 0.0f);
        CBandDisplay& bands = *editor->bandsDisplay();
        const int count = int(unit(*preset, kParamBands));
        EXPECT_EQ(bands.bandCount(), count);
        EXPECT_EQ(editor->bandCount(), count);
        EXPECT_EQ(bands.activeBand(), int(unit(*preset, kParamActBand)));
        for (int b = 0; b < count; ++b)
            EXPECT_NEAR(bands.getBandGain(b), params().getValue(uint32_t(kParamBandGain1 + b)),
                        1e-4f);
        for (int k = 1; k < count; ++k)
            EXPECT_NEAR(bands.getBorder(k), unit(*preset, kParamBorder1 + k - 1), 1e-4f) << k;
        CCurveDisplay& curves = *editor->curveDisplay();
        EXPECT_EQ(curves.bandCount(), count);
        BandCurveRecord shown[kBandCount] = {};
        curves.getCurves(shown);
        for (int b = 0; b < count; ++b) {
            ASSERT_EQ(shown[b].count, preset->curves[b].count) << b;
            for (int i = 0; i < shown[b].count; ++i) {
                EXPECT_NEAR(shown[b].x[i], preset->curves[b].x[i], 0.01f);
                EXPECT_NEAR(shown[b].y[i], preset->curves[b].y[i], 0.01f);
            }
        }
    }
}

TEST_F(RoundTrip, BordersFromAProgramAreSetTogetherAndNotWrittenBack) {
    // From the default layout to borders that each lie beyond the old
    // neighbour: set one at a time, each would be clamped against it.
    ProgramChunk chunk = *factoryPreset(1);
    unit(chunk, kParamBands) = 5.0f;
    unit(chunk, kParamActBand) = 0.0f;
    const float wanted[4] = {11.0f, 11.8f, 12.5f, 13.2f};  // all below a quarter of 44.1 kHz
    for (int k = 0; k < 4; ++k) unit(chunk, kParamBorder1 + k) = wanted[k];
    op(EFFECT_SUSPEND_RESUME, 0, 0);
    op(EFFECT_SET_CHUNK, 1, kProgramChunkSize, &chunk);
    idle();
    for (int k = 1; k <= 4; ++k)
        EXPECT_NEAR(editor->bandsDisplay()->getBorder(k), wanted[k - 1], 1e-4f) << k;
    // A band-count-neutral change that pushes the bands (a new sample rate)
    // leaves the program's borders as they were.
    op(EFFECT_SET_SAMPLE_RATE, 0, 0, nullptr, 48000.0f);
    for (int k = 0; k < 4; ++k)
        EXPECT_NEAR(params().getValue(uint32_t(kParamBorder1 + k)), wanted[k], 1e-4f) << k;
}

TEST_F(RoundTrip, TheMeterReachesTheDotOnlyThroughTheReaderHandshake) {
    CCurveDisplay& curves = *editor->curveDisplay();
    ASSERT_GE(curves.activeBand(), 0);
    // The audio side may publish only after the editor has taken the last value.
    params().setPeakTaken(0);
    params().setValue(kParamPeak, -1.0f);
    renderRms(4, 0.5f);
    EXPECT_FLOAT_EQ(params().getValue(kParamPeak), -1.0f);
    idle();
    EXPECT_FALSE(curves.level() > 0.0f);  // nothing to show yet
    EXPECT_EQ(params().peakTaken(), 1);
    EXPECT_EQ(params().readerCount(), 0);
    // Each idle pass lets the engine publish once; the meter's delay and
    // slew take a few rounds to rise.
    float published = -1.0f;
    for (int round = 0; round < 40 && !(published > 0.01f); ++round) {
        renderRms(1, 0.5f);
        published = params().getValue(kParamPeak);
        EXPECT_EQ(params().peakTaken(), 0);  // taken by the block, until the next idle
        idle();
        EXPECT_FLOAT_EQ(curves.level(), published);
        EXPECT_EQ(params().peakTaken(), 1);
    }
    EXPECT_GT(published, 0.01f);
    // While a reader is in, no block writes the meter.
    params().raiseReaders();
    params().setValue(kParamPeak, 0.125f);
    renderRms(2, 0.9f);
    EXPECT_FLOAT_EQ(params().getValue(kParamPeak), 0.125f);
    params().lowerReaders();
}

TEST_F(RoundTrip, ProgramDataIsCopiedOnlyAsFarAsTheCallerGaveIt) {
    BandCurveRecord before[kBandCount];
    std::memcpy(before, editor->curves(), sizeof before);
    // A short blob on the heap, so a read beyond it would be a real over-read.
    const int32_t shortSize = 12;
    std::unique_ptr<unsigned char[]> small(new unsigned char[shortSize]);
    float head[3] = {0.0f, 0.25f, 1.0f};
    std::memcpy(small.get(), head, sizeof head);
    editor->setParameterData(kParamCurves, small.get(), shortSize, 0);
    EXPECT_EQ(std::memcmp(editor->curves(), head, sizeof head), 0);
    EXPECT_EQ(std::memcmp(reinterpret_cast<const unsigned char*>(editor->curves()) + shortSize,
                          reinterpret_cast<const unsigned char*>(before) + shortSize,
                          sizeof before - shortSize),
              0);
    // Negative, zero, null and other indices change nothing.
    std::memcpy(before, editor->curves(), sizeof before);
    BandCurveRecord junk[kBandCount];
    std::memset(junk, 0x7F, sizeof junk);
    editor->setParameterData(kParamCurves, junk, -5, 0);
    editor->setParameterData(kParamCurves, junk, 0, 0);
    editor->setParameterData(kParamCurves, nullptr, 1300, 0);
    editor->setParameterData(14, junk, 1300, 0);
    EXPECT_EQ(std::memcmp(editor->curves(), before, sizeof before), 0);
    // Oversized: cut to the five records.
    std::vector<unsigned char> big(5000, 0);
    std::memcpy(big.data(), factoryPreset(2)->curves, 1300);
    editor->setParameterData(kParamCurves, big.data(), int32_t(big.size()), 0);
    EXPECT_EQ(std::memcmp(editor->curves(), factoryPreset(2)->curves, 1300), 0);
}

TEST_F(RoundTrip, SampleRatesThatAreNoRatesAreIgnored) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    for (float rate : {0.0f, -44100.0f, nan, inf, 1e30f}) {
        editor->sampleRateChanged(rate);
        EXPECT_FLOAT_EQ(editor->sampleRate(), 44100.0f) << rate;
        EXPECT_EQ(editor->bandsDisplay()->sampleRate(), 44100) << rate;
    }
    editor->sampleRateChanged(48000.0f);
    EXPECT_EQ(editor->bandsDisplay()->sampleRate(), 48000);
}

TEST_F(RoundTrip, BandsAndActiveBandAreReadTheEnginesWayEverywhere) {
    struct Case {
        float bands, active;
        int expectedBands, expectedActive;
    };
    const Case cases[] = {
        {2.7f, 1.6f, 2, 1},  // truncated, not rounded (2.7 would round to 3)
        {4.5f, 3.5f, 4, 3},
        {5.0f, 4.9f, 5, 4},
        {1.0f, 0.99f, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bands);
        // Through the echo...
        effect->setParameter(kParamBands, c.bands);
        effect->setParameter(kParamActBand, c.active);
        EXPECT_EQ(editor->bandCount(), c.expectedBands);
        EXPECT_EQ(editor->activeBand(), c.expectedActive);
        EXPECT_EQ(editor->bandsDisplay()->bandCount(), c.expectedBands);
        // ...and when the editor is opened on those values.
        op(EFFECT_EDITOR_CLOSE);
        ASSERT_EQ(op(EFFECT_EDITOR_OPEN, 0, 0, window.window), 1);
        EXPECT_EQ(editor->bandCount(), c.expectedBands);
        EXPECT_EQ(editor->activeBand(), c.expectedActive);
        EXPECT_EQ(editor->curveDisplay()->bandCount(), c.expectedBands);
        testhost::HostWindow::pump();
    }
}

TEST_F(RoundTrip, ABorderDragReachesTheParameterAndTheEngine) {
    CBandDisplay& bands = *editor->bandsDisplay();
    ASSERT_EQ(bands.bandCount(), 3);
    // Handle positions are the display's own coordinates.
    const CPos local = bands.borderHandle(1);
    const CPos handle(local.x + bands.bounds().left, local.y + bands.bounds().top);
    const float before = params().getValue(kParamBorder1);
    drag(handle, {CPos(handle.x + 10, handle.y), CPos(handle.x + 30, handle.y)});
    const float after = params().getValue(kParamBorder1);
    EXPECT_GT(after, before + 0.3f);
    EXPECT_NEAR(after, bands.getBorder(1), 1e-4f);
    EXPECT_TRUE(params().isChanged(kParamBorder1));
    renderRms(1);  // the engine takes it at the next block
    EXPECT_FALSE(params().isChanged(kParamBorder1));
}

}  // namespace
}  // namespace editortest
