// The editor beyond its panel's drawing rules: bands drawn as the crossovers
// shape them, typed values, undo and redo, double-click resets, keyboard
// focus and nudges, tooltips and the bands' meters, driven through the
// headless platform as a user would.
#include <cmath>
#include <cstring>

#include "editor/displays/band_display.h"
#include "editor/displays/band_shapes.h"
#include "tests/editor/editor_fixture.h"

namespace editortest {
namespace {

using Editing = EditorFixture;

TEST_F(Editing, BandOutlinesFollowTheCrossoversAndHandlesSitWhereBandsHandOver) {
    const struct {
        int bands;
        float border1, border2;
        float gain1, gain2;
    } programs[] = {
        {3, 8.0f, 11.0f, 0.0f, 0.0f},     // the default borders: 256 Hz, 2048 Hz
        {2, 6.5f, 16.0f, -6.0f, 6.0f},    // a low border, uneven gains
        {3, 10.0f, 13.5f, 12.0f, -12.0f}, // the gain range's ends
    };
    for (const auto& program : programs) {
        effect->setParameter(kParamBands, float(program.bands));
        effect->setParameter(kParamBorder1, program.border1);
        effect->setParameter(kParamBorder1 + 1, program.border2);
        effect->setParameterAndReport(kParamBandGain1, params().normalize(kParamBandGain1, program.gain1));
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
            const float column = std::round(
                (std::log2(float(handover)) - std::log2(d.minFrequency())) /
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

}  // namespace
}  // namespace editortest
