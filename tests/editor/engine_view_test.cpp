// The editor shows what the engine does and edits only what the user means:
// programs' borders drawn where the engine's filter bank puts them and never
// written back, a press taking the nearest handle, and only the left button
// changing anything.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "dsp/band_splitter.h"
#include "dsp/crossover_response.h"
#include "editor/displays/band_display.h"
#include "editor/displays/curve_display.h"
#include "editor/displays/curve_model.h"
#include "gui/toggle_switch.h"
#include "gui/value_display.h"
#include "tests/editor/editor_fixture.h"

namespace editortest {
namespace {

struct Setting {
    int index;
    float value;  // in the parameter's own unit
};

class EngineView : public EditorFixture {
protected:
    void apply(const std::vector<Setting>& settings) {
        for (const Setting& s : settings) {
            const uint32_t i = uint32_t(s.index);
            const bool host = s.index < kHostParamCount;
            effect->setParameter(s.index, host ? params().normalize(i, s.value) : s.value);
        }
        idle();
    }
    // The panel position of a handle of the Frequency Bands display.
    CPos onPanel(CPos local) {
        const CBounds& b = editor->bandsDisplay()->bounds();
        return CPos(local.x + b.left, local.y + b.top);
    }
    std::vector<float> programValues() {
        std::vector<float> v;
        for (int i = 0; i < kParamCurves; ++i) v.push_back(params().getValue(uint32_t(i)));
        return v;
    }
};

float log2Of(float hz) { return std::log2(hz); }

// The column of a border at hz: 25 Hz to half the rate over x 5 .. 282.
int expectedX(float hz, float rate) {
    const float x = 5.0f + 277.0f * std::log2(hz / 25.0f) / std::log2(rate * 0.5f / 25.0f);
    return std::clamp(int(x + 0.5f), 5, 282);
}

// Borders the engine moves (below 20 Hz, beyond half the rate), keeps though
// the display would not (closer than half an octave, out of order): the
// display shows the engine's, and the program stays as it was.
TEST_F(EngineView, ProgramBordersAreDrawnWhereTheEngineHasThem) {
    struct Case {
        const char* name;
        float rate;
        std::vector<Setting> settings;
    };
    const Case cases[] = {
        {"five bands on the defaults", 44100.0f, {{kParamBands, 5.0f}}},
        {"16 Hz", 44100.0f, {{kParamBorder1, log2Of(16.0f)}}},
        {"20 kHz at 44.1 kHz", 44100.0f, {{kParamBorder1 + 1, log2Of(20000.0f)}}},
        {"20 kHz at 48 kHz", 48000.0f, {{kParamBorder1 + 1, log2Of(20000.0f)}}},
        {"1000 and 1100 Hz",
         44100.0f,
         {{kParamBorder1, log2Of(1000.0f)}, {kParamBorder1 + 1, log2Of(1100.0f)}}},
        {"3000 and 500 Hz",
         44100.0f,
         {{kParamBorder1, log2Of(3000.0f)}, {kParamBorder1 + 1, log2Of(500.0f)}}},
        {"five bands, 3000 and 500 Hz at 48 kHz",
         48000.0f,
         {{kParamBands, 5.0f},
          {kParamBorder1, log2Of(3000.0f)},
          {kParamBorder1 + 1, log2Of(500.0f)}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        op(EFFECT_SET_SAMPLE_RATE, 0, 0, nullptr, c.rate);
        apply({{kParamBands, 3.0f},
               {kParamBorder1, 8.0f},
               {kParamBorder1 + 1, 11.0f},
               {kParamBorder1 + 2, 15.0f},
               {kParamBorder4, 16.0f}});
        apply(c.settings);
        const std::vector<float> program = programValues();
        op(EFFECT_SET_SAMPLE_RATE, 0, 0, nullptr, c.rate);  // as a host does before playing
        idle();

        const CBandDisplay& d = *editor->bandsDisplay();
        const int bands = int(params().getValue(kParamBands));
        ASSERT_EQ(d.bandCount(), bands);
        dsp::CBandSplitter engine(int(c.rate), 2, 1764, bands, 8);
        for (int k = 1; k < bands; ++k) {
            const float v = params().getValue(uint32_t(kParamBorder1 + k - 1));
            engine.setBorder(dsp::toHertz(dsp::Log2Hertz{v}), k);
        }
        for (int k = 1; k < bands; ++k) {
            const float hz = engine.lowerBorder(k);
            EXPECT_NEAR(d.getBorderFrequency(k), hz, hz * 1e-4f) << "border " << k;
            // Where the engine's crossover hands over from band to band: on the
            // axis, or at its end where that lies beyond.
            const float handover = float(dsp::CCrossoverResponse::handoverOf(c.rate, hz));
            EXPECT_NEAR(d.borderHandle(k).x, expectedX(handover, c.rate), 1) << "border " << k;
        }
        EXPECT_EQ(programValues(), program) << "the program was written to";
    }
}

TEST_F(EngineView, BandsBetweenBordersOutOfOrderAreEmpty) {
    apply({{kParamBorder1, log2Of(3000.0f)}, {kParamBorder1 + 1, log2Of(500.0f)}});
    const CBandDisplay& d = *editor->bandsDisplay();
    // Band 1 lies above 3000 Hz and below 500 Hz: nothing. Its gain handle
    // sits on the 3000 Hz border, band 2's tab starts there.
    EXPECT_EQ(d.gainHandle(1).x, d.borderHandle(1).x);
    EXPECT_GT(d.gainHandle(2).x, d.borderHandle(1).x);
    EXPECT_LT(d.borderHandle(2).x, d.borderHandle(1).x);
    // A click between the 500 Hz and the 3000 Hz border lands in band 0.
    const CPos between = onPanel(CPos((d.borderHandle(1).x + d.borderHandle(2).x) / 2, 30));
    drag(between, {});
    EXPECT_EQ(d.activeBand(), 0);
    EXPECT_EQ(params().getValue(kParamActBand), 0.0f);
}

TEST_F(EngineView, GrabbingAProgramsBorderWritesNothingUntilItMoves) {
    apply({{kParamBorder1, log2Of(3000.0f)}, {kParamBorder1 + 1, log2Of(500.0f)}});
    const std::vector<float> program = programValues();
    const CPos border2 = onPanel(editor->bandsDisplay()->borderHandle(2));
    drag(border2, {});
    EXPECT_EQ(programValues(), program);
    // A drag applies the display's rules to the dragged border: half an
    // octave above its lower neighbour at the least.
    drag(border2, {CPos(border2.x + 2, border2.y), CPos(border2.x + 4, border2.y)});
    EXPECT_GE(params().getValue(kParamBorder1 + 1), log2Of(3000.0f) + 0.5f - 1e-4f);
    EXPECT_FLOAT_EQ(params().getValue(kParamBorder1), log2Of(3000.0f));
}

// A narrow band at -12 dB: its gain handle sits among the border handles'
// row; a press on it takes the gain, one on a border the border.
TEST_F(EngineView, APressTakesTheNearestHandle) {
    apply({{kParamBorder1 + 1, 8.5f}, {kParamBandGain1 + 1, -12.0f}});
    const CBandDisplay& d = *editor->bandsDisplay();
    const CPos gain = onPanel(d.gainHandle(1));
    ASSERT_LT(std::abs(gain.x - onPanel(d.borderHandle(1)).x), 12);  // hit boxes overlap
    drag(gain, {CPos(gain.x, gain.y - 10), CPos(gain.x, gain.y - 30)});
    EXPECT_GT(params().getValue(kParamBandGain1 + 1), -6.0f);
    EXPECT_FLOAT_EQ(params().getValue(kParamBorder1), 8.0f);
    EXPECT_FLOAT_EQ(params().getValue(kParamBorder1 + 1), 8.5f);

    const CPos border = onPanel(d.borderHandle(1));
    drag(border, {CPos(border.x - 10, border.y), CPos(border.x - 20, border.y)});
    EXPECT_LT(params().getValue(kParamBorder1), 7.8f);
}

// Borders beyond the axis's end lie on the pinned top border; a press there
// takes an inner one, which can move, and the drag pulls it out.
TEST_F(EngineView, OnAStackOfBordersThePressTakesTheTopmostMovableOne) {
    apply({{kParamBands, 5.0f}});
    const CBandDisplay& d = *editor->bandsDisplay();
    ASSERT_EQ(d.borderHandle(3), d.borderHandle(5));
    const CPos end = onPanel(d.borderHandle(5));
    drag(end, {CPos(end.x - 10, end.y), CPos(end.x - 40, end.y)});
    EXPECT_EQ(d.bandCount(), 5);
    EXPECT_LT(d.getBorderFrequency(4), 22050.0f * 0.75f);
    EXPECT_NEAR(params().getValue(kParamBorder4), d.getBorder(4), 1e-4f);
}

// The top border dragged above a quarter of the rate is pulled back by the
// editor: the readout shows where it went, as the parameter has it.
TEST_F(EngineView, TheReadoutShowsAPulledBackBorder) {
    const CBandDisplay& d = *editor->bandsDisplay();
    const CPos top = onPanel(d.borderHandle(2));
    drag(top, {CPos(top.x + 40, top.y), CPos(top.x + 80, top.y)});
    EXPECT_NEAR(d.getBorderFrequency(2), 11025.0f, 1.0f);
    EXPECT_NEAR(params().getValue(kParamBorder1 + 1), d.getBorder(2), 1e-4f);
    EXPECT_EQ(std::string(d.readoutText()).substr(0, 5), " 11.0") << d.readoutText();
}

// Right (and middle) presses on every kind of control change nothing: no
// curve point, no Solo, no gain, no border, no active band.
TEST_F(EngineView, OnlyTheLeftButtonEdits) {
    CCurveDisplay& curves = *editor->curveDisplay();
    CCurveModel* line = curves.curve(curves.activeBand());
    ASSERT_NE(line, nullptr);
    const CPos a = line->getPoint(0);
    const CPos b = line->getPoint(1);
    const CBounds& cb = curves.bounds();
    const CPos onLine(cb.left + (a.x + b.x) / 2, cb.top + (a.y + b.y) / 2);
    const CBandDisplay& d = *editor->bandsDisplay();
    const CPos solo =
        CPos(editor->soloSwitch()->bounds().left + 3, editor->soloSwitch()->bounds().top + 3);
    const std::vector<CPos> places = {onLine, solo, onPanel(d.gainHandle(2)),
                                      onPanel(d.borderHandle(1))};
    const std::vector<float> program = programValues();
    for (unsigned button :
         {unsigned(platform::kHeldRightButton), unsigned(platform::kHeldMiddleButton)}) {
        for (const CPos& at : places) {
            SCOPED_TRACE(testing::Message()
                         << "button " << button << " at " << at.x << "," << at.y);
            drag(at, {}, button);
            EXPECT_EQ(line->getCount(), 2);
            EXPECT_EQ(programValues(), program);
            EXPECT_EQ(editor->soloSwitch()->getValue(), 0.0f);
        }
    }
    drag(onLine, {});  // the left button does insert
    EXPECT_EQ(line->getCount(), 3);
}

// The Output readout: a sign as the value reads once rounded, "+" above
// zero, none on a gain that reads 0.0.
TEST(OutputReadout, SignsTheValueAsItReads) {
    struct Case {
        float dB;
        const char* text;
    };
    const Case cases[] = {{0.0f, "0.0 dB"},    {-0.0f, "0.0 dB"},  {-0.04f, "0.0 dB"},
                          {0.04f, "0.0 dB"},   {0.06f, "+0.1 dB"}, {-0.06f, "-0.1 dB"},
                          {1.5f, "+1.5 dB"},   {-3.0f, "-3.0 dB"}, {12.0f, "+12.0 dB"},
                          {-12.0f, "-12.0 dB"}};
    for (const Case& c : cases) {
        char text[CValueDisplay::kTextSize] = {};
        CCompressorEditor::gainText(c.dB, text);
        EXPECT_STREQ(text, c.text) << c.dB;
    }
}

}  // namespace
}  // namespace editortest
