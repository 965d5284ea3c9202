// The editor beyond its panel's drawing rules: bands drawn as the crossovers
// shape them, typed values, undo and redo, double-click resets, keyboard
// focus and nudges, tooltips and the bands' meters, driven through the
// headless platform as a user would.
#include <cmath>
#include <cstring>
#include <vector>

#include "dsp/units.h"
#include "editor/displays/band_display.h"
#include "editor/displays/band_shapes.h"
#include "editor/displays/curve_display.h"
#include "editor/focus_mark.h"
#include "editor/output_dial.h"
#include "editor/tooltip.h"
#include "editor/value_entry.h"
#include "effect/factory_presets.h"
#include "gui/value_display.h"
#include "platform/input.h"
#include "resources/panel_layout.h"
#include "tests/editor/editor_fixture.h"

namespace pl = panel_layout;

namespace editortest {
namespace {

constexpr unsigned kControl = platform::kHeldControl;
constexpr unsigned kShift = platform::kHeldShift;

class Editing : public EditorFixture {
protected:
    // A key as the platform delivers it, with the modifiers held meanwhile.
    void key(uint32_t vk, unsigned held = 0) {
        const platform::Point at = platform::lastInput().cursor;
        hl::setInput({at, held});
        hl::keyDown(vk);
        testhost::HostWindow::pump();
        hl::setInput({at, 0});
        idle();
    }
    void type(const char* text) {
        for (const char* c = text; *c; ++c) {
            uint32_t vk = 0;
            unsigned held = 0;
            if (*c >= '0' && *c <= '9')
                vk = uint32_t(*c);
            else if (*c >= 'a' && *c <= 'z')
                vk = uint32_t(*c - 'a' + 'A');
            else if (*c >= 'A' && *c <= 'Z')
                vk = uint32_t(*c), held = kShift;
            else if (*c == '-')
                vk = platform::kKeyMinus;
            else if (*c == '.')
                vk = platform::kKeyPeriod;
            else if (*c == ',')
                vk = platform::kKeyComma;
            else if (*c == ' ')
                vk = platform::kKeySpace;
            ASSERT_NE(vk, 0u) << *c;
            key(vk, held);
        }
    }
    // A press and release at one spot, also on widgets that track the mouse
    // until the button goes up.
    void tap(CPos at) {
        hl::pressAt(panelWindow(), platform::Point{at.x, at.y});
        hl::setInputScript({{screen(at), 0}});
        testhost::HostWindow::pump();
        // A widget that does not track the mouse left the release unread.
        if (hl::remainingInput() > 0) {
            hl::setInputScript({});
            hl::releaseAt(panelWindow(), platform::Point{at.x, at.y});
            testhost::HostWindow::pump();
        }
        idle();
    }
    // Two presses at one spot, the second within the double-click time.
    void doubleClick(CPos at) {
        tap(at);
        tap(at);
    }
    // A point of the band display's handle, in panel coordinates.
    CPos onPanel(CPos local) {
        const CBounds& b = editor->bandsDisplay()->bounds();
        return CPos(b.left + local.x, b.top + local.y);
    }
    // Blocks of a sine at hz, with an idle pass after each (the meters are
    // published by the first block after a pass).
    void play(double hz, float amplitude, int blocks) {
        std::vector<float> inL(kFrames), inR(kFrames), outL(kFrames), outR(kFrames);
        float* in[2] = {inL.data(), inR.data()};
        float* out[2] = {outL.data(), outR.data()};
        for (int b = 0; b < blocks; ++b) {
            for (int i = 0; i < kFrames; ++i) {
                const double t = double(phase_++) / 44100.0;
                inL[size_t(i)] = inR[size_t(i)] = amplitude * float(std::sin(2.0 * M_PI * hz * t));
            }
            fx->processOverwrite(fx, in, out, kFrames);
            idle();
        }
    }
    float gainDb() { return params().getValue(kParamGain); }
    float bandGain(int b) { return params().getValue(uint32_t(bandGainParam(b))); }
    float border(int k) { return params().getValue(uint32_t(borderParam(k))); }
};

TEST_F(Editing, BandOutlinesFollowTheCrossoversAndHandlesSitWhereBandsHandOver) {
    const struct {
        int bands;
        float border1, border2;
        float gain1, gain2;
    } programs[] = {
        {3, 8.0f, 11.0f, 0.0f, 0.0f},      // the default borders: 256 Hz, 2048 Hz
        {2, 6.5f, 16.0f, -6.0f, 6.0f},     // a low border, uneven gains
        {3, 10.0f, 13.5f, 12.0f, -12.0f},  // the gain range's ends
    };
    for (const auto& program : programs) {
        effect->setParameter(kParamBands, float(program.bands));
        effect->setParameter(kParamBorder1, program.border1);
        effect->setParameter(kParamBorder1 + 1, program.border2);
        effect->setParameterAndReport(kParamBandGain1,
                                      params().normalize(kParamBandGain1, program.gain1));
        effect->setParameterAndReport(kParamBandGain1 + 1,
                                      params().normalize(kParamBandGain1 + 1, program.gain2));
        idle();
        CBandDisplay& d = *editor->bandsDisplay();
        const CBandShapes* shapes = d.shapes();
        ASSERT_NE(shapes, nullptr);
        for (int b = 1; b < d.bandCount(); ++b) {
            // The handle's column is that of the frequency where the two bands
            // carry half the amplitude each.
            const double handover = shapes->response().handover(b - 1);
            EXPECT_GT(handover, std::exp2(double(d.getBorder(b))));
            const float column =
                std::round((std::log2(float(handover)) - std::log2(d.minFrequency())) /
                               (std::log2(d.maxFrequency()) - std::log2(d.minFrequency())) *
                               float(d.plotBounds().right - 1 - d.plotBounds().left) +
                           float(d.plotBounds().left));
            EXPECT_NEAR(d.borderHandle(b).x, column, 1.0f) << "border " << b;
            EXPECT_NEAR(shapes->response().band(b - 1, handover), 0.5, 5e-3);
            EXPECT_NEAR(shapes->response().band(b, handover), 0.5, 5e-3);
        }
        for (int g = 0; g < d.bandCount(); ++g) {
            // The outline passes through the band's gain handle (its passband
            // is flat to well within a pixel).
            const CPos handle = d.gainHandle(g);
            EXPECT_NEAR(shapes->rowAt(g, handle.x), handle.y, 1) << "band " << g;
        }
    }
}

TEST_F(Editing, ABorderDraggedByItsHandleLandsWhereTheBandsThenHandOver) {
    CBandDisplay& d = *editor->bandsDisplay();
    const CPos from = d.borderHandle(1);
    const CPos to(from.x + 40, from.y);
    const CPos origin = d.bounds().topLeft();
    drag(CPos(origin.x + from.x, origin.y + from.y),
         {CPos(origin.x + from.x + 20, origin.y + from.y), CPos(origin.x + to.x, origin.y + to.y)});
    EXPECT_NEAR(d.borderHandle(1).x, to.x, 1);
    // The engine's border is below the handle by the crossover's offset.
    const float border = params().getValue(kParamBorder1);
    EXPECT_FLOAT_EQ(border, d.getBorder(1));
    EXPECT_LT(std::exp2(border), d.shapes()->response().handover(0));
}

TEST_F(Editing, TypedValuesGoThroughTheSameParserAsTheCommandLine) {
    // Focus 0 is the dial (its readout: Output), then band 1's gain, border 1, ...
    const struct {
        int focus;  // -1: double-click the Output readout
        const char* text;
        int param;
        float expected;
    } cases[] = {
        {-1, "-3.5", kParamGain, -3.5f},
        {-1, "6 dB", kParamGain, 6.0f},
        {0, "2,5", kParamGain, 2.5f},
        {1, "-12", kParamBandGain1, -12.0f},
        {2, "800Hz", kParamBorder1, dsp::toLog2Hertz(dsp::Hertz{800.0f}).value},
        {4, "2.5kHz", kParamBorder1 + 1, dsp::toLog2Hertz(dsp::Hertz{2500.0f}).value},
        {4, "11.5", kParamBorder1 + 1, 11.5f},
    };
    for (const auto& c : cases) {
        if (c.focus < 0) {
            doubleClick(middle(pl::kOutputReadout));
        } else {
            tap(CPos(5, 300));  // the panel takes the focus, nothing else
            for (int i = 0; i <= c.focus; ++i) key(platform::kKeyTab);
            ASSERT_EQ(editor->focus(), c.focus);
            key(platform::kKeyReturn);
        }
        ASSERT_TRUE(editor->valueEntry()->isOpen()) << c.text;
        EXPECT_EQ(editor->valueEntry()->param(), c.param);
        type(c.text);
        EXPECT_STREQ(editor->valueEntry()->text(), c.text);
        key(platform::kKeyReturn);
        EXPECT_FALSE(editor->valueEntry()->isOpen()) << c.text;
        EXPECT_NEAR(params().getValue(uint32_t(c.param)), c.expected, 1e-4f) << c.text;
        key(platform::kKeyEscape);  // the focus goes
    }
    // The readout shows what was typed.
    char text[CValueDisplay::kTextSize] = {};
    editor->outputReadout()->formatText(text);
    EXPECT_STREQ(text, "+2.5 dB");
}

TEST_F(Editing, ARefusedTextStaysForAnotherTryAndEscapeLeavesTheValue) {
    doubleClick(middle(pl::kOutputReadout));
    ASSERT_TRUE(editor->valueEntry()->isOpen());
    for (const char* bad : {"loud", "20", "-1-"}) {
        type(bad);
        key(platform::kKeyReturn);
        EXPECT_TRUE(editor->valueEntry()->isOpen()) << bad;
        EXPECT_TRUE(editor->valueEntry()->isRefused()) << bad;
        EXPECT_EQ(gainDb(), 0.0f);
    }
    // Backspace edits; the refused text is replaced by the next key.
    type("-44");
    key(platform::kKeyBackspace);
    EXPECT_STREQ(editor->valueEntry()->text(), "-4");
    key(platform::kKeyEscape);
    EXPECT_FALSE(editor->valueEntry()->isOpen());
    EXPECT_EQ(gainDb(), 0.0f);
    EXPECT_EQ(editor->history().undoCount(), 0);
    // A press elsewhere closes it as well, leaving the value.
    doubleClick(middle(pl::kOutputReadout));
    type("5");
    tap(CPos(5, 300));
    EXPECT_FALSE(editor->valueEntry()->isOpen());
    EXPECT_EQ(gainDb(), 0.0f);
}

TEST_F(Editing, UndoAndRedoTakeAWholeDragAndAPresetAsOneStepEach) {
    const double before = renderRms(8);
    // The dial dragged from its top round to +12 dB, many moves: one step.
    const CPos c(editor->outputDial()->centreX(), editor->outputDial()->centreY());
    drag(CPos(c.x, c.y - 8), {CPos(c.x + 15, c.y - 15), CPos(c.x + 20, c.y),
                              CPos(c.x + 15, c.y + 14), CPos(c.x + 10, c.y + 20)});
    idle();
    ASSERT_FLOAT_EQ(gainDb(), 12.0f);
    EXPECT_EQ(editor->history().undoCount(), 1);
    // A preset from the host: one step, whatever number of parameters it moved.
    op(EFFECT_SET_CHUNK, 1, kProgramChunkSize, const_cast<ProgramChunk*>(factoryPreset(2)));
    idle();
    idle();
    EXPECT_EQ(editor->history().undoCount(), 2);
    const EditorState preset = editor->history().present();

    key('Z', kControl);  // back to before the preset
    EXPECT_FLOAT_EQ(gainDb(), 12.0f);
    EXPECT_EQ(params().getValue(kParamBands), 3.0f);
    EXPECT_EQ(std::memcmp(editor->curves(), preset.curves, sizeof preset.curves) != 0, true);
    key('Z', kControl);  // before the drag: the sound is as it was
    EXPECT_FLOAT_EQ(gainDb(), 0.0f);
    EXPECT_NEAR(20.0 * std::log10(renderRms(8) / before), 0.0, 0.05);
    key('Z', kControl);  // nothing more to undo
    EXPECT_FLOAT_EQ(gainDb(), 0.0f);

    key('Y', kControl);
    EXPECT_FLOAT_EQ(gainDb(), 12.0f);
    key('Z', kControl | kShift);
    EXPECT_TRUE(editor->history().present().sameProgram(preset));
    for (int i = 0; i < kParamCurves; ++i) {
        if (i == kParamActBand) continue;
        EXPECT_FLOAT_EQ(params().getValue(uint32_t(i)), preset.values[i]) << "parameter " << i;
    }
    EXPECT_EQ(editor->history().redoCount(), 0);

    // A new change after an undo ends the redo steps.
    key('Z', kControl);
    ASSERT_EQ(editor->history().redoCount(), 1);
    hl::wheelAt(panelWindow(), platform::Point{259, 53}, -1);
    testhost::HostWindow::pump();
    idle();
    EXPECT_EQ(editor->history().redoCount(), 0);
    EXPECT_FLOAT_EQ(gainDb(), 11.5f);
}

TEST_F(Editing, TheHistoryIsBoundedAndDropsTheOldestSteps) {
    for (int i = 0; i < CEditorHistory::kDepth + 20; ++i) {
        effect->setParameterAndReport(kParamGain,
                                      params().normalize(kParamGain, i % 2 ? 3.0f : -3.0f));
        idle();
    }
    EXPECT_EQ(editor->history().undoCount(), CEditorHistory::kDepth);
    for (int i = 0; i < CEditorHistory::kDepth + 5; ++i) editor->undo();
    EXPECT_EQ(editor->history().undoCount(), 0);
    EXPECT_EQ(editor->history().redoCount(), CEditorHistory::kDepth);
    // The oldest states kept are those of the last kDepth steps: +/-3 dB, not 0.
    EXPECT_EQ(std::fabs(gainDb()), 3.0f);
}

TEST_F(Editing, DoubleClickResetsAControlASlowSecondClickDoesNot) {
    CBandDisplay& d = *editor->bandsDisplay();
    const CPos gainHandle = onPanel(d.gainHandle(1));
    hl::wheelAt(panelWindow(), platform::Point{gainHandle.x, gainHandle.y}, 6);
    testhost::HostWindow::pump();
    hl::wheelAt(panelWindow(), platform::Point{259, 53}, 4);
    testhost::HostWindow::pump();
    idle();
    ASSERT_FLOAT_EQ(bandGain(1), 3.0f);
    ASSERT_FLOAT_EQ(gainDb(), 2.0f);

    // Two clicks far apart in time are two clicks.
    tap(gainHandle);
    gTicks += 1000;
    tap(gainHandle);
    EXPECT_FLOAT_EQ(bandGain(1), 3.0f);

    const struct {
        const char* what;
        CPos at;
    } controls[] = {{"band gain", gainHandle}, {"dial", middle(pl::kOutputDial)}};
    for (const auto& c : controls) {
        gTicks += 1000;
        doubleClick(c.at);
    }
    EXPECT_FLOAT_EQ(bandGain(1), 0.0f);
    EXPECT_FLOAT_EQ(gainDb(), 0.0f);
    // A moved border goes back to the display's even spacing, as with Shift.
    const CPos borderHandle = onPanel(d.borderHandle(1));
    drag(borderHandle, {CPos(borderHandle.x + 30, borderHandle.y)});
    const float moved = border(1);
    gTicks += 1000;
    doubleClick(onPanel(d.borderHandle(1)));
    EXPECT_NE(border(1), moved);
    EXPECT_FLOAT_EQ(border(1), d.defaultBorder(1));
    // Each reset is one step back.
    editor->undo();
    EXPECT_FLOAT_EQ(border(1), moved);
}

TEST_F(Editing, TabMovesAVisibleFocusAndArrowsNudgeInCoarseAndFineSteps) {
    CBandDisplay& d = *editor->bandsDisplay();
    tap(CPos(5, 300));
    EXPECT_EQ(editor->focus(), -1);
    key(platform::kKeyTab);
    EXPECT_EQ(editor->focus(), 0);
    EXPECT_TRUE(editor->focusMark()->isShown());
    key(platform::kKeyUp);
    EXPECT_NEAR(gainDb(), 0.5f, 1e-4f);
    key(platform::kKeyDown, kControl);
    EXPECT_NEAR(gainDb(), 0.4f, 1e-4f);

    key(platform::kKeyTab);  // band 1's gain handle
    EXPECT_FALSE(editor->focusMark()->isShown());
    EXPECT_EQ(d.focusHandle(), 0);
    key(platform::kKeyUp);
    key(platform::kKeyUp, kControl);
    EXPECT_NEAR(bandGain(0), 0.6f, 1e-4f);

    key(platform::kKeyTab);  // border 1
    EXPECT_EQ(d.focusHandle(), d.bandCount() + 1);
    const float b0 = border(1);
    key(platform::kKeyRight);
    EXPECT_NEAR(border(1), b0 + 0.1f, 1e-4f);
    key(platform::kKeyLeft, kControl);
    EXPECT_NEAR(border(1), b0 + 0.09f, 1e-4f);
    // The focused handle's readout is shown and can be typed into.
    EXPECT_GT(d.focusReadoutBox().width(), 0);
    gTicks += 1000;
    doubleClick(middle(d.focusReadoutBox()));
    ASSERT_TRUE(editor->valueEntry()->isOpen());
    EXPECT_EQ(editor->valueEntry()->param(), kParamBorder1);
    key(platform::kKeyEscape);

    // Shift+Tab goes back, round past the first to the last.
    key(platform::kKeyTab, kShift);
    EXPECT_EQ(editor->focus(), 1);
    key(platform::kKeyTab, kShift);
    key(platform::kKeyTab, kShift);
    EXPECT_EQ(editor->focus(), editor->focusCount() - 1);
    EXPECT_EQ(editor->focusCount(), 1 + 2 * d.bandCount() - 1);
    // Escape drops the focus; arrows then do nothing.
    key(platform::kKeyEscape);
    EXPECT_EQ(editor->focus(), -1);
    const float g = bandGain(0);
    key(platform::kKeyUp);
    EXPECT_EQ(bandGain(0), g);
    // Every nudge was a step of its own.
    EXPECT_EQ(editor->history().undoCount(), 6);
}

TEST_F(Editing, DeleteRemovesTheSelectedCurvePoint) {
    CCurveDisplay& c = *editor->curveDisplay();
    const int band = editor->activeBand();
    const int before = editor->curves()[band].count;
    tap(CPos(469, 151));  // on the straight line: a new point
    ASSERT_EQ(editor->curves()[band].count, before + 1);
    key(platform::kKeyDelete);
    EXPECT_EQ(editor->curves()[band].count, before);
    EXPECT_EQ(params().getValue(kParamGain), 0.0f);
    // Nothing selected any more: Delete does nothing (and goes on to the window).
    key(platform::kKeyDelete);
    EXPECT_EQ(editor->curves()[band].count, before);
    (void)c;
    editor->undo();
    EXPECT_EQ(editor->curves()[band].count, before + 1);
}

TEST_F(Editing, EveryBandsMetersFollowTheSignalInThatBand) {
    CBandDisplay& d = *editor->bandsDisplay();
    ASSERT_EQ(d.bandCount(), 3);   // 256 Hz and 2048 Hz
    EXPECT_EQ(d.meterCount(), 0);  // nothing played yet
    const int bottom = d.plotBounds().bottom - 1;
    const struct {
        double hz;
        int loud;  // the band the sine lies in
    } tones[] = {{80.0, 0}, {800.0, 1}, {8000.0, 2}};
    for (const auto& tone : tones) {
        play(tone.hz, 0.5f, 12);
        ASSERT_EQ(d.meterCount(), 3) << tone.hz;
        for (int b = 0; b < 3; ++b) {
            // -6 dBFS reads near the top of the plot; the other bands stay near the floor.
            if (b == tone.loud)
                EXPECT_LT(d.levelRow(b), d.plotBounds().top + (bottom - d.plotBounds().top) / 3)
                    << tone.hz << " Hz, band " << b;
            else
                EXPECT_GT(d.levelRow(b), bottom - (bottom - d.plotBounds().top) / 3)
                    << tone.hz << " Hz, band " << b;
            // The flat curves reduce nothing.
            EXPECT_EQ(d.reductionRow(b), d.gainHandle(b).y) << tone.hz << " Hz, band " << b;
        }
    }
    // Curves that compress 4:1 above -20 dBFS: the loud band's gain goes
    // down, and its bar down from the gain handle with it.
    BandCurveRecord curves[kBandCount] = {};
    for (BandCurveRecord& r : curves) {
        r.count = 3;
        r.x[0] = r.y[0] = 0.0f;
        r.x[1] = r.y[1] = 0.1f;
        r.x[2] = 1.0f;
        r.y[2] = 0.325f;
    }
    params().setData(kParamCurves, curves, int32_t(sizeof curves), 0);
    play(800.0, 0.9f, 16);
    EXPECT_GT(d.reductionRow(1), d.gainHandle(1).y + 2);
    EXPECT_EQ(d.reductionRow(0), d.gainHandle(0).y);  // quiet: nothing to reduce
    // Without new readings the bars go after a while.
    for (int i = 0; i <= CCompressorEditor::kStaleMeterPasses; ++i) idle();
    EXPECT_EQ(d.meterCount(), 0);
}

TEST_F(Editing, ARestingPointerShowsWhatTheControlIsAndDoes) {
    CBandDisplay& d = *editor->bandsDisplay();
    const struct {
        CPos at;
        const char* name;
        const char* value;
        const char* action;  // a word of what dragging or clicking does
    } controls[] = {
        {middle(pl::kOutputDial), "Output gain", "0.0 dB", "Drag"},
        {onPanel(d.gainHandle(1)), "Band 2 gain", "0.0 dB", "Drag up or down"},
        {onPanel(d.borderHandle(2)), "Border 2", "2.05 kHz", "Drag sideways"},
        {middle(pl::switchBounds(pl::kSolo)), "Solo", "Off", "Click"},
        {CPos(469, 151), "Characteristic of band 2", "2 points", "Delete"},
    };
    CTooltip& tip = *editor->tooltip();
    for (const auto& c : controls) {
        hl::setInput({screen(c.at), 0});
        testhost::HostWindow::pump();
        idle();
        EXPECT_FALSE(tip.isShown()) << c.name;  // not at once
        gTicks += CCompressorEditor::kTooltipDelayMs;
        idle();
        ASSERT_TRUE(tip.isShown()) << c.name;
        EXPECT_STREQ(tip.line(0), c.name);
        EXPECT_STREQ(tip.line(1), c.value);
        EXPECT_NE(std::strstr(tip.line(2), c.action), nullptr) << tip.line(2);
        // It stays inside the panel, and beside the pointer, not under it.
        EXPECT_GE(tip.box().left, 0);
        EXPECT_LE(tip.box().right, pl::kPanelWidth);
        EXPECT_LE(tip.box().bottom, pl::kPanelHeight);
        EXPECT_FALSE(tip.box().contains(c.at)) << c.name;
        // A small tremor leaves it; a move away takes it off.
        hl::setInput({screen(CPos(c.at.x + 1, c.at.y)), 0});
        testhost::HostWindow::pump();
        EXPECT_TRUE(tip.isShown()) << c.name;
        hl::setInput({screen(CPos(5, 300)), 0});
        testhost::HostWindow::pump();
        idle();
        EXPECT_FALSE(tip.isShown()) << c.name;
    }
    // A press takes it off too, and nothing shows while a value is typed.
    hl::setInput({screen(middle(pl::kOutputReadout)), 0});
    testhost::HostWindow::pump();
    gTicks += CCompressorEditor::kTooltipDelayMs;
    idle();
    ASSERT_TRUE(tip.isShown());
    doubleClick(middle(pl::kOutputReadout));
    EXPECT_FALSE(tip.isShown());
    EXPECT_TRUE(editor->valueEntry()->isOpen());
}

}  // namespace
}  // namespace editortest
