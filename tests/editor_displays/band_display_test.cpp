// The Frequency Bands display on a headless panel, driven with scripted
// mouse input: border and gain drags, bands added and removed at the edges,
// activation by click and sweep, fine drags against an echo that rounds,
// borders from a program, the wheel, and what the pixels show.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "display_fixture.h"
#include "editor/displays/band_display.h"
#include "editor/displays/display_axis.h"
#include "editor/displays/display_grid.h"
#include "editor/displays/value_readout.h"

namespace {

using displaytest::Drawn;
using displaytest::px;
using displaytest::Step;
constexpr unsigned kLeft = platform::kHeldLeftButton;
constexpr unsigned kShift = platform::kHeldShift;
constexpr unsigned kControl = platform::kHeldControl;
const CBounds kBounds(40, 110, 352, 216);

// The display set up as the compressor editor sets it up.
struct Bands {
    displaytest::PanelHost host;
    displaytest::Listener listener;
    CBandDisplay* d;
    std::vector<int> codes;

    explicit Bands(int bands = 3, int rate = 44100) {
        d = host.add(new CBandDisplay(kBounds, &listener, 2, 5, rate, nullptr));
        d->setBandCount(bands, true);
        d->setActiveBand(0);
        d->setGainRange(-12.0f, 12.0f);
        d->setAddRemoveEnabled(true);
        d->setPinOuterBorders(true);
        d->setShowActive(true);
        d->setGridColour(CRgb(150, 100, 0));
        d->setActiveColour(CRgb(100, 255, 0));
        d->setBandColour(CRgb(0, 200, 0));
        listener.onChange = [this](CPainter&, CParamWidget*) {
            codes.push_back(d->takeChangeCode());
        };
    }
    // Panel coordinates of a point in the display's own.
    static Step at(CPos p, unsigned held = kLeft) { return {p.x + 40, p.y + 110, held}; }
    static Step at(int x, int y, unsigned held = kLeft) { return {x + 40, y + 110, held}; }
    // A drag from p by the given offsets, one script step each, then a release.
    void dragFrom(CPos p, const std::vector<CPos>& offsets, unsigned held = kLeft) {
        std::vector<Step> steps{at(p, held)};
        for (const CPos& o : offsets) steps.push_back(at(p.x + o.x, p.y + o.y, held));
        steps.push_back({steps.back().x, steps.back().y, 0});
        host.drag(steps);
    }
};

int expectedX(float hz, float rate) {
    return static_cast<int>(5.0f + 277.0f * std::log2(hz / 25.0f) / std::log2(rate * 0.5f / 25.0f) +
                            0.5f);
}

TEST(BandDisplay, BorderPixelsFollowTheFrequencyAxisAtBothRates) {
    struct Case {
        int rate;
        float hz;
        int x;
    };
    const Case cases[] = {
        {44100, 100.0f, 62},
        {44100, 1000.0f, 156},
        {48000, 100.0f, expectedX(100.0f, 48000.0f)},
        {48000, 1000.0f, expectedX(1000.0f, 48000.0f)},
    };
    for (const Case& c : cases) {
        Bands b(3, c.rate);
        b.d->setBorderFrequency(1, c.hz);
        EXPECT_EQ(b.d->borderHandle(1).x, c.x) << c.rate << " " << c.hz;
    }
    Bands b(3);
    EXPECT_NEAR(b.d->getBorderFrequency(1), 240.0f, 1.0f);
    EXPECT_NEAR(b.d->getBorderFrequency(2), 2299.0f, 2.0f);
    EXPECT_EQ(b.d->borderHandle(0).x, 5);
    EXPECT_EQ(b.d->borderHandle(3).x, 282);
    // The frequency axis labels octaves from 25 Hz.
    EXPECT_EQ(b.d->xAxis().majorCount(), 10);
    EXPECT_EQ(b.d->xAxis().majorPositions()[0], 5);
}

TEST(BandDisplay, AGainOnATickSitsOnThatTicksGridLine) {
    Bands b;
    const CDisplayAxis& axis = b.d->yAxis();
    ASSERT_EQ(axis.majorCount(), 5);
    const float gains[] = {-10.0f, -5.0f, 0.0f, 5.0f, 10.0f};
    for (int k = 0; k < 5; ++k) {
        b.d->setBandGain(1, gains[k]);
        EXPECT_EQ(b.d->gainHandle(1).y, axis.majorPositions()[k]) << gains[k];
    }
    // Drawn: the 0 dB row of the grid runs through the gain handles' tips.
    b.d->setBandGain(1, 0.0f);
    b.d->setBandGain(0, -8.0f);  // no tab top of band 0 on that row
    Drawn out;
    b.d->draw(out.target);
    const int row = b.d->gainHandle(1).y + 110;
    const platform::Pixel grid = px(CRgb(150, 100, 0));
    EXPECT_EQ(out.at(40 + 20, row), grid);
    const CPos g = b.d->gainHandle(1);
    EXPECT_NE(out.at(40 + g.x, 110 + g.y), grid);  // the handle covers it there
    // The extremes stay inside the plot, clear of its frame.
    b.d->setBandGain(1, 12.0f);
    EXPECT_GE(b.d->gainHandle(1).y, b.d->plotBounds().top + 2);
    b.d->setBandGain(1, -12.0f);
    EXPECT_LE(b.d->gainHandle(1).y, b.d->plotBounds().bottom - 3);
}

// A band at either end of the gain range keeps a tab of its own: between its
// top and the frame's row there is black, in the middle of the band.
TEST(BandDisplay, ATabAtEitherEndOfTheRangeStandsClearOfTheFrame) {
    for (float gain : {12.0f, -12.0f}) {
        SCOPED_TRACE(gain);
        Bands b(3);
        b.d->setActiveBand(0);
        b.d->setBandGain(2, gain);
        Drawn out;
        b.d->draw(out.target);
        const int x = 40 + (b.d->borderHandle(2).x + b.d->borderHandle(3).x) / 2 + 15;
        const int frame = 110 + (gain > 0 ? b.d->plotBounds().top : b.d->plotBounds().bottom);
        const int tab = 110 + b.d->gainHandle(2).y;
        ASSERT_EQ(out.at(x, tab), px(CRgb(0, 200, 0)));
        ASSERT_EQ(out.at(x, frame), px(CRgb(150, 100, 0)));
        int black = 0;
        for (int y = std::min(tab, frame) + 1; y < std::max(tab, frame); ++y)
            black += out.at(x, y) == px(kBlack);
        EXPECT_GE(black, 1);
    }
}

TEST(BandDisplay, BordersFollowTheMouseAndStopHalfAnOctaveApart) {
    Bands b;
    const CPos h = b.d->borderHandle(1);
    b.dragFrom(h, {{10, 0}, {30, -20}});
    EXPECT_EQ(b.d->borderHandle(1).x, h.x + 30);
    ASSERT_FALSE(b.codes.empty());
    EXPECT_EQ(b.codes.back(), CBandDisplay::kBorderMoved + 1);
    EXPECT_FALSE(b.d->isDragging());
    EXPECT_EQ(b.d->dragHandle(), -1);

    b.codes.clear();
    b.dragFrom(b.d->borderHandle(1), {{100, 0}, {250, 0}});  // into border 2
    EXPECT_FLOAT_EQ(b.d->getBorder(1), b.d->getBorder(2) - 0.5f);
    EXPECT_EQ(b.d->bandCount(), 3);

    // Shift puts a border at its evenly spaced place at once.
    b.host.click(b.d->borderHandle(1).x + 40, b.d->borderHandle(1).y + 110, kLeft | kShift);
    EXPECT_FLOAT_EQ(b.d->getBorder(1), b.d->defaultBorder(1));
}

TEST(BandDisplay, DraggingAnOuterBorderInwardAddsABand) {
    Bands b(3);
    b.d->setBandGain(0, 4.0f);
    const CPos h = b.d->borderHandle(0);
    b.dragFrom(h, {{20, 0}, {40, 0}});
    EXPECT_EQ(b.d->bandCount(), 4);
    auto added = std::find(b.codes.begin(), b.codes.end(),
                           CBandDisplay::kCountChanged + CBandDisplay::kAddedBelow);
    ASSERT_NE(added, b.codes.end());
    ASSERT_NE(added + 1, b.codes.end());
    EXPECT_EQ(*(added + 1), CBandDisplay::kBorderMoved + 1);  // the drag goes on with border 1
    EXPECT_FLOAT_EQ(b.d->getBorderFrequency(0), 25.0f);
    EXPECT_EQ(b.d->borderHandle(1).x, h.x + 40);  // and border 1 followed the mouse
    EXPECT_FLOAT_EQ(b.d->getBandGain(0), 4.0f);   // the new band takes band 0's gain
    EXPECT_FLOAT_EQ(b.d->getBandGain(1), 4.0f);
    EXPECT_EQ(b.d->activeBand(), 1);  // the active band moved up with its band

    // The top border dragged inward adds a band above.
    b.codes.clear();
    b.dragFrom(b.d->borderHandle(4), {{-20, 0}, {-40, 0}});
    EXPECT_EQ(b.d->bandCount(), 5);
    EXPECT_NE(std::find(b.codes.begin(), b.codes.end(),
                        CBandDisplay::kCountChanged + CBandDisplay::kAddedAbove),
              b.codes.end());
    EXPECT_FLOAT_EQ(b.d->getBorderFrequency(5), 22050.0f);

    // At five bands nothing more is added.
    b.codes.clear();
    b.dragFrom(b.d->borderHandle(0), {{20, 0}, {40, 0}});
    EXPECT_EQ(b.d->bandCount(), 5);
    for (int c : b.codes) EXPECT_EQ(c & CBandDisplay::kCountChanged, 0);
}

TEST(BandDisplay, DraggingABorderOntoTheEdgeRemovesTheOuterBand) {
    Bands b(3);
    b.d->setBandGain(1, 3.0f);
    b.d->setActiveBand(2);
    b.dragFrom(b.d->borderHandle(1), {{-100, 0}, {-400, 0}});
    EXPECT_EQ(b.d->bandCount(), 2);
    ASSERT_FALSE(b.codes.empty());
    EXPECT_NE(std::find(b.codes.begin(), b.codes.end(),
                        CBandDisplay::kCountChanged + CBandDisplay::kRemovedFirst),
              b.codes.end());
    EXPECT_FLOAT_EQ(b.d->getBandGain(0), 3.0f);  // band 1 became band 0
    EXPECT_EQ(b.d->activeBand(), 1);
    EXPECT_FLOAT_EQ(b.d->getBorderFrequency(0), 25.0f);

    b.codes.clear();
    b.dragFrom(b.d->borderHandle(1), {{100, 0}, {400, 0}});
    EXPECT_EQ(b.d->bandCount(), 1);
    EXPECT_NE(std::find(b.codes.begin(), b.codes.end(),
                        CBandDisplay::kCountChanged + CBandDisplay::kRemovedLast),
              b.codes.end());
    EXPECT_EQ(b.d->activeBand(), 0);
    EXPECT_FLOAT_EQ(b.d->getBorderFrequency(1), 22050.0f);
}

TEST(BandDisplay, GainHandlesDragResetAndFineDragAgainstARoundingEcho) {
    Bands b(3);
    // The editor's echo: the parameter keeps 0.1 dB steps.
    b.listener.onChange = [&b](CPainter&, CParamWidget*) {
        const int code = b.d->takeChangeCode();
        b.codes.push_back(code);
        if (code & CBandDisplay::kGainChanged) {
            const int g = code & 15;
            b.d->setBandGain(g, std::round(b.d->getBandGain(g) * 10.0f) / 10.0f);
        }
    };
    const CPos h = b.d->gainHandle(1);
    b.dragFrom(h, {{0, -10}, {0, -20}});
    EXPECT_EQ(b.d->activeBand(), 1);
    EXPECT_EQ(b.codes.back(), CBandDisplay::kGainChanged + 1);
    EXPECT_NEAR(b.d->gainHandle(1).y, h.y - 20, 1);  // the echo's 0.1 dB may shift it a row
    const float dragged = b.d->getBandGain(1);
    EXPECT_GT(dragged, 5.0f);

    // Control: 0.01 dB a pixel, 30 one-pixel steps upward add 0.3 dB, although
    // every single step is rounded away by the echo.
    std::vector<CPos> up;
    for (int i = 1; i <= 30; ++i) up.push_back(CPos(0, -i));
    b.dragFrom(b.d->gainHandle(1), up, kLeft | kControl);
    EXPECT_NEAR(b.d->getBandGain(1), dragged + 0.3f, 0.051f);

    // Shift-click: 0 dB at once.
    const CPos g = b.d->gainHandle(1);
    b.host.click(g.x + 40, g.y + 110, kLeft | kShift);
    EXPECT_EQ(b.d->getBandGain(1), 0.0f);
}

TEST(BandDisplay, AFineBorderDragSurvivesAnEchoThatRounds) {
    Bands b(3);
    // An echo that keeps borders to 0.01 octave.
    b.listener.onChange = [&b](CPainter&, CParamWidget*) {
        const int code = b.d->takeChangeCode();
        if (code & CBandDisplay::kBorderMoved) {
            const int k = code & 15;
            b.d->setBorder(k, std::round(b.d->getBorder(k) * 100.0f) / 100.0f);
        }
    };
    const float before = std::round(b.d->getBorder(1) * 100.0f) / 100.0f;
    std::vector<CPos> right;
    for (int i = 1; i <= 40; ++i) right.push_back(CPos(i, 0));
    b.dragFrom(b.d->borderHandle(1), right, kLeft | kControl);
    // 0.001 octave a pixel: 40 pixels make 0.04 octave.
    EXPECT_NEAR(b.d->getBorder(1), before + 0.04f, 0.0051f);
}

TEST(BandDisplay, ClicksAndSweepsInEmptySpaceActivateBands) {
    Bands b(3);
    b.d->setBandGain(2, 5.0f);
    const CPos g2 = b.d->gainHandle(2);
    b.host.click(g2.x + 40, g2.y + 110 + 25);  // below the handle, above the border handles
    EXPECT_EQ(b.d->activeBand(), 2);
    ASSERT_EQ(b.codes.size(), 1u);
    EXPECT_EQ(b.codes[0], CBandDisplay::kBandClicked + 2);
    EXPECT_FLOAT_EQ(b.d->getBandGain(2), 5.0f);

    b.codes.clear();
    const int y = b.d->gainHandle(0).y + 20;
    b.dragFrom(CPos(b.d->gainHandle(0).x, y), {{40, 0},
                                               {b.d->gainHandle(1).x - b.d->gainHandle(0).x, 0},
                                               {b.d->gainHandle(2).x - b.d->gainHandle(0).x, 0}});
    std::vector<int> bands;
    for (int c : b.codes) {
        EXPECT_TRUE(c & CBandDisplay::kBandClicked) << c;
        if (bands.empty() || bands.back() != (c & 15)) bands.push_back(c & 15);
    }
    EXPECT_EQ(bands, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(b.d->activeBand(), 2);
}

TEST(BandDisplay, ReadoutReadsWholeHertzBelowTenKilohertzAndFourDigitsFromThere) {
    struct Case {
        float hz;
        const char* text;
    };
    const Case cases[] = {{100.0f, " 100 Hz"},     {999.0f, " 999 Hz"},   {1000.0f, " 1000 Hz"},
                          {1448.0f, " 1448 Hz"},   {9999.0f, " 9999 Hz"}, {12340.0f, " 12.34 kHz"},
                          {15000.0f, " 15.00 kHz"}};
    for (const Case& c : cases) {
        Bands b(2);
        b.d->setBorderFrequency(1, c.hz);
        const CPos h = b.d->borderHandle(1);
        // Pressed and held without moving: the readout shows the border.
        b.host.drag({Bands::at(h), Bands::at(h), Bands::at(h.x, h.y, 0)});
        EXPECT_STREQ(b.d->readoutText(), c.text) << c.hz;
        EXPECT_NEAR(b.d->getBorderFrequency(1), c.hz, c.hz * 1e-4f);
    }
    Bands b(2);
    b.d->setBandGain(0, -3.25f);
    const CPos g = b.d->gainHandle(0);
    b.host.drag({Bands::at(g), Bands::at(g.x, g.y, 0)});
    EXPECT_STREQ(b.d->readoutText(), " -3.2 dB");
}

// A program's borders arrive together: set one at a time, each would be
// clamped against a neighbour that has not arrived yet.
TEST(BandDisplay, BordersFromAProgramAreSetTogetherAndClampedOnce) {
    Bands b(5);
    const float program[4] = {std::log2(60.0f), std::log2(120.0f), std::log2(250.0f),
                              std::log2(500.0f)};
    b.d->setBorders(program, 4);
    for (int k = 1; k <= 4; ++k) EXPECT_FLOAT_EQ(b.d->getBorder(k), program[k - 1]) << k;

    // Crossed and crowded borders are put in order once, half an octave apart,
    // the top ones giving way to the pinned top border.
    const float crowded[4] = {std::log2(16000.0f), std::log2(300.0f), std::log2(310.0f), 99.0f};
    b.d->setBorders(crowded, 4);
    for (int k = 1; k <= 5; ++k) {
        EXPECT_GE(b.d->getBorder(k) - b.d->getBorder(k - 1), 0.5f - 1e-5f) << k;
    }
    EXPECT_FLOAT_EQ(b.d->getBorderFrequency(5), 22050.0f);

    // With fewer bands, the borders above are kept as the program has them.
    Bands three(3);
    const float spread[4] = {std::log2(200.0f), std::log2(2000.0f), std::log2(8000.0f),
                             std::log2(9000.0f)};
    three.d->setBorders(spread, 4);
    EXPECT_FLOAT_EQ(three.d->getBorder(1), spread[0]);
    EXPECT_FLOAT_EQ(three.d->getBorder(2), spread[1]);
    EXPECT_FLOAT_EQ(three.d->getBorderFrequency(3), 22050.0f);  // the pinned top
    EXPECT_FLOAT_EQ(three.d->getBorder(4), spread[3]);
}

TEST(BandDisplay, OutOfRangeValuesAreIgnoredOrClamped) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    Bands b(3);
    b.d->setBandGain(-1, 3.0f);
    b.d->setBandGain(99, 3.0f);
    b.d->setBandGain(1, nan);
    b.d->setBandGain(2, 40.0f);
    EXPECT_FLOAT_EQ(b.d->getBandGain(1), 0.0f);
    EXPECT_FLOAT_EQ(b.d->getBandGain(2), 12.0f);
    b.d->setBandCount(0, false);
    b.d->setBandCount(6, false);
    EXPECT_EQ(b.d->bandCount(), 3);
    const float before = b.d->maxFrequency();
    b.d->setSampleRate(0);
    b.d->setSampleRate(-44100);
    EXPECT_EQ(b.d->maxFrequency(), before);
    const float border = b.d->getBorder(1);
    b.d->setBorder(1, nan);
    b.d->setBorder(-2, 3.0f);
    b.d->setBorder(40, 3.0f);
    b.d->setBorderFrequency(1, 0.0f);
    EXPECT_EQ(b.d->getBorder(1), border);
    b.d->setActiveBand(-7);
    EXPECT_EQ(b.d->activeBand(), -1);
    b.d->setActiveBand(2);
    b.d->setBandCount(2, false);  // the active band goes with the top band
    EXPECT_EQ(b.d->activeBand(), 1);
    Drawn out;
    b.d->draw(out.target);
    for (int k = 0; k <= b.d->bandCount(); ++k)
        EXPECT_TRUE(b.d->plotBounds().contains(b.d->borderHandle(k)));
}

TEST(BandDisplay, DragsOutsideTheWindowAndProgramChangesDuringADragStayConsistent) {
    Bands b(3);
    const CPos h = b.d->borderHandle(2);
    b.host.drag({Bands::at(h), {2000, -500, kLeft}, {-3000, 900, kLeft}, {3000, 900, 0}});
    EXPECT_FALSE(b.d->isDragging());
    EXPECT_EQ(b.d->dragHandle(), -1);
    for (int k = 0; k <= b.d->bandCount(); ++k) {
        EXPECT_TRUE(b.d->plotBounds().contains(b.d->borderHandle(k))) << k;
        if (k > 0) {
            EXPECT_GE(b.d->getBorder(k) - b.d->getBorder(k - 1), 0.5f - 1e-5f);
        }
    }

    // A program with one band arrives at the first step of a drag on the top
    // border's neighbour: the rest of the drag leaves the display alone.
    Bands p(4);
    bool loaded = false;
    p.listener.onChange = [&](CPainter&, CParamWidget*) {
        p.codes.push_back(p.d->takeChangeCode());
        if (!loaded) {
            loaded = true;
            p.d->setBandCount(1, false);
        }
    };
    p.dragFrom(p.d->borderHandle(3), {{-5, 0}, {-10, 0}, {-60, 0}});
    EXPECT_EQ(p.d->bandCount(), 1);
    EXPECT_EQ(p.d->dragHandle(), -1);
    EXPECT_FLOAT_EQ(p.d->getBorderFrequency(0), 25.0f);
    EXPECT_FLOAT_EQ(p.d->getBorderFrequency(1), 22050.0f);
}

TEST(BandDisplay, TheWheelOverAGainHandleStepsItsGain) {
    Bands b(3);
    Drawn out;
    const CPos g = b.d->gainHandle(1);
    const CPos at(g.x + 40, g.y + 110);
    EXPECT_TRUE(b.d->wheel(out.target, at, 120, false));
    EXPECT_FLOAT_EQ(b.d->getBandGain(1), 0.5f);
    EXPECT_EQ(b.d->activeBand(), 1);
    EXPECT_EQ(b.codes.back(), CBandDisplay::kGainChanged + 1);
    EXPECT_TRUE(b.d->wheel(out.target, CPos(at.x + 3, at.y), 120, true));
    EXPECT_FLOAT_EQ(b.d->getBandGain(1), 0.6f);
    EXPECT_TRUE(b.d->wheel(out.target, at, -360, false));
    EXPECT_NEAR(b.d->getBandGain(1), -0.9f, 1e-5f);
    for (int i = 0; i < 40; ++i) {
        const CPos now = b.d->gainHandle(1);
        b.d->wheel(out.target, CPos(40 + now.x, 110 + now.y), 120, false);
    }
    EXPECT_FLOAT_EQ(b.d->getBandGain(1), 12.0f);
    // Away from every gain handle the wheel is not the display's.
    const int calls = b.listener.calls;
    EXPECT_FALSE(b.d->wheel(out.target, CPos(40 + b.d->borderHandle(1).x, 110 + 80), 120, false));
    EXPECT_EQ(b.listener.calls, calls);
}

int countPixels(const Drawn& out, CRgb colour, int x0, int x1) {
    int n = 0;
    for (int y = kBounds.top; y < kBounds.top + 86; ++y)
        for (int x = x0; x < x1; ++x) n += out.at(x, y) == px(colour) ? 1 : 0;
    return n;
}

TEST(BandDisplay, SoloDrawsOnlyTheActiveBand) {
    Bands b(3);
    b.d->setActiveBand(1);
    Drawn all;
    b.d->draw(all.target);
    EXPECT_GT(countPixels(all, CRgb(0, 200, 0), 40, 352), 50);  // the other tabs
    b.d->setSolo(true);
    Drawn solo;
    b.d->draw(solo.target);
    EXPECT_EQ(countPixels(solo, CRgb(0, 200, 0), 40, 352), 0);
    const int left = 40 + b.d->borderHandle(1).x - 1;
    const int right = 40 + b.d->borderHandle(2).x + 2;
    EXPECT_GT(countPixels(solo, CRgb(100, 255, 0), left, right), 50);
    EXPECT_EQ(countPixels(solo, CRgb(100, 255, 0), 40, left), 0);
    EXPECT_EQ(countPixels(solo, CRgb(100, 255, 0), right, 352), 0);
    // No handle of another band either.
    const CPos g0 = b.d->gainHandle(0);
    EXPECT_NE(solo.at(40 + g0.x, 110 + g0.y), px(CBandDisplay::kHandleFill));
    const CPos g1 = b.d->gainHandle(1);
    EXPECT_EQ(solo.at(40 + g1.x, 110 + g1.y), px(CBandDisplay::kHandleFill));
}

// Pictures to look at: the default layout and a gain drag in progress.
TEST(BandDisplay, WritesPicturesOfItself) {
    Bands b(4);
    b.d->setActiveBand(1);
    b.d->setBandGain(0, 3.0f);
    b.d->setBandGain(1, -6.0f);
    b.d->setBandGain(3, 9.0f);
    Drawn out;
    b.d->draw(out.target);
    EXPECT_TRUE(out.writePng("band-display.png"));
    const CPos g = b.d->gainHandle(2);
    b.listener.onChange = [&](CPainter&, CParamWidget*) {
        b.d->takeChangeCode();
        if (b.d->isDragging()) {
            b.d->draw(out.target);
            out.writePng("band-display-drag.png");
        }
    };
    b.dragFrom(g, {{0, -8}, {0, -16}});
}

// Every row of a rhomb handle is whole from its left to its right edge
// (fill, then outline), and the outline takes the right tip and every edge
// but the upper left: no grid or black shows between fill and outline.
TEST(BandDisplay, RhombHandlesAreWholeAndOutlined) {
    Bands b(3);
    Drawn out;
    b.d->draw(out.target);
    const platform::Pixel fill = px(CBandDisplay::kHandleFill);
    const platform::Pixel frame = px(CBandDisplay::kHandleFrame);
    struct Shape {
        CPos centre;
        int halfWidth, halfHeight;
    };
    const Shape shapes[] = {{b.d->gainHandle(1), 4, 6}, {b.d->borderHandle(1), 6, 4}};
    for (const Shape& h : shapes) {
        SCOPED_TRACE(testing::Message() << h.centre.x << "," << h.centre.y);
        const int cx = 40 + h.centre.x, cy = 110 + h.centre.y;
        for (int dy = -h.halfHeight; dy <= h.halfHeight; ++dy) {
            const int w =
                int(float(h.halfWidth) * float(h.halfHeight - std::abs(dy)) / float(h.halfHeight) +
                    0.5f);
            for (int x = cx - w; x <= cx + w; ++x) {
                const platform::Pixel v = out.at(x, cy + dy);
                EXPECT_TRUE(v == fill || v == frame) << "row " << dy << " column " << x - cx;
            }
            EXPECT_EQ(out.at(cx + w, cy + dy), frame) << "right edge, row " << dy;
            // The upper left edge has no outline.
            const platform::Pixel left = dy >= 0 || w == 0 ? frame : fill;
            EXPECT_EQ(out.at(cx - w, cy + dy), left) << "left edge, row " << dy;
        }
    }
}

// The border readout's text is drawn in strokes of its full colour, as its
// frame is, not in a dim blur of partly covered pixels.
TEST(BandDisplay, TheReadoutTextReachesItsFullColour) {
    Bands b(3);
    Drawn shot;
    b.listener.onChange = [&](CPainter&, CParamWidget*) {
        b.codes.push_back(b.d->takeChangeCode());
        b.d->draw(shot.target);
    };
    const CPos h = b.d->borderHandle(1);
    b.dragFrom(h, {{10, 0}, {20, 0}});
    ASSERT_FALSE(b.codes.empty());
    const CBounds box = b.d->readout().box();
    int full = 0, lit = 0;
    for (int y = box.top + 2; y < box.bottom - 1; ++y)
        for (int x = box.left + 2; x < box.right - 1; ++x) {
            const platform::Pixel v = shot.at(40 + x, 110 + y);
            const unsigned red = (v >> 16) & 0xFF;
            if (red < 40) continue;
            ++lit;
            full += red >= 225;
        }
    // A regular face at this size leaves none at full colour.
    ASSERT_GT(lit, 20);
    EXPECT_GE(full * 6, lit) << full << " of " << lit;
}

}  // namespace
