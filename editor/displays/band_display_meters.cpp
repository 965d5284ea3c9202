// band_display_meters.cpp: CBandDisplay's meters, a level bar and a gain
// reduction bar beside every band's gain handle.
#include <algorithm>
#include <cmath>

#include "editor/displays/band_display.h"
#include "editor/displays/display_axis.h"
#include "gui/painter.h"

namespace {

// Turns linear meter readings into two bars per band. setMeters stores them in dB and compares
// pixel rows from before and after to decide on a repaint; drawMeters later paints from the same
// levelRow and reductionRow, so the test and the picture agree.
constexpr float kLevelFloorDb = -60.0f;
constexpr float kQuietDb = -200.0f;
constexpr int kBarWidth = 3;
constexpr int kLevelOffset = 7;       // right of the gain handle's centre
constexpr int kReductionOffset = -9;  // left of it
constexpr CRgb kLevelColour{70, 150, 255};
constexpr CRgb kReductionColour{255, 110, 40};

// Zero, negative and non-finite readings all give -200 dB, the same value the logarithm reaches at
// 1e-10, so there is no jump at the threshold.
float decibels(float linear) {
    return std::isfinite(linear) && linear > 1e-10f ? 20.0f * std::log10(linear) : kQuietDb;
}

}  // namespace

int CBandDisplay::levelRow(int band) const {
    if (band < 0 || band >= meterCount_ || band >= bandCount_) return -1;
    const int bottom = plotBounds_.bottom - 1;
    // The floor of -60 dB gives 0 and 0 dB gives 1: a level of -30 dB is 30 / 60 = 0.5, half way
    // up the plot.
    const float share =
        std::clamp((meterLevelDb_[band] - kLevelFloorDb) / -kLevelFloorDb, 0.0f, 1.0f);
    return bottom -
           static_cast<int>(std::lround(share * static_cast<float>(bottom - plotBounds_.top)));
}

int CBandDisplay::reductionRow(int band) const {
    if (band < 0 || band >= meterCount_ || band >= bandCount_) return -1;
    // A band at 3 dB with 5 dB of reduction reaches -2 dB; the bar stops at the axis's lowest
    // gain.
    const float reached = std::max(gains_[band] - meterReductionDb_[band], minGain_);
    return std::clamp(gainPixel(reached), plotBounds_.top, plotBounds_.bottom - 1);
}

void CBandDisplay::setMeters(const float* levels, const float* gains, int count) {
    count = levels && gains ? std::clamp(count, 0, maxBands_) : 0;
    int before[2 * kMaxBandLimit];
    // The old rows must be taken before the stored values are overwritten below.
    for (int b = 0; b < meterCount_; ++b) {
        before[2 * b] = levelRow(b);
        before[2 * b + 1] = reductionRow(b);
    }
    const int oldCount = meterCount_;
    meterCount_ = count;
    for (int b = 0; b < count; ++b) {
        meterLevelDb_[b] = decibels(levels[b]);
        // A gain of 0.5 is about 6 dB of reduction; a gain above 1 counts as none.
        meterReductionDb_[b] = std::max(0.0f, -decibels(gains[b]));
    }
    // Redrawn only when a bar moves by a pixel or more.
    bool moved = count != oldCount;
    // Entries of before past the old count are never set. They are not read either, since a
    // changed count has already made moved true.
    for (int b = 0; b < count && !moved; ++b)
        moved = before[2 * b] != levelRow(b) || before[2 * b + 1] != reductionRow(b);
    if (moved) dirty_ = 1;
}

void CBandDisplay::drawMeters(CPainter& p) {
    const int bands = std::min(meterCount_, bandCount_);
    if (bands <= 0) return;
    const bool soloed = solo_ && validBand(activeBand_);
    const CRgb paint = p.paintColour();
    for (int b = 0; b < bands; ++b) {
        if (soloed && b != activeBand_) continue;  // only the band that is heard
        const CPos at = gainHandles_[b];
        const int level = levelRow(b);
        if (level < plotBounds_.bottom - 1) {
            const int x = std::min(at.x + kLevelOffset, plotBounds_.right - kBarWidth - 1);
            p.setPaintColour(kLevelColour);
            p.paintBox(CBounds(x - 1, level - 1, x + kBarWidth, plotBounds_.bottom));
        }
        const int reduced = reductionRow(b);
        if (reduced > at.y) {
            const int x = std::max(at.x + kReductionOffset, plotBounds_.left + 1);
            p.setPaintColour(kReductionColour);
            p.paintBox(CBounds(x - 1, at.y - 1, x + kBarWidth, reduced + 1));
        }
    }
    p.setPaintColour(paint);
}
