#include "editor/displays/band_shapes.h"

#include <algorithm>
#include <cmath>

#include "dsp/units.h"
#include "dsp/value_scale.h"
#include "editor/displays/display_axis.h"
#include "gui/painter.h"

namespace {
constexpr double kFloorSlackDb = 0.25;
}  // namespace

void CBandShapes::rebuild(double sampleRate, const float* bordersLog2, const float* gainsDb,
                          int bandCount, const dsp::CValueScale& xScale,
                          const CDisplayAxis& gainAxis, float floorDb, const CBounds& plot,
                          int bottom) {
    bandCount_ = std::clamp(bandCount, 1, kMaxBands);
    float inner[kMaxBands] = {};
    for (int k = 1; k < bandCount_; ++k)
        inner[k - 1] = dsp::toHertz(dsp::Log2Hertz{bordersLog2[k]}).value;
    response_.design(sampleRate, inner, bandCount_);

    const int left = plot.left;
    const int right = plot.right - 1;
    count_ = std::min((right - left) / kStep + 1, kMaxPoints);
    if (count_ < 2) count_ = 0;
    for (int i = 0; i < count_; ++i) {
        const int x = i + 1 == count_ ? right : left + i * kStep;
        const double hz = std::exp2(double(xScale.unmap(float(x))));
        for (int b = 0; b < bandCount_; ++b) {
            const double a = response_.band(b, hz);
            // Below the axis's floor the outline rests on the bottom row.
            const double db = a > 1e-9 ? double(gainsDb[b]) + 20.0 * std::log10(a) : -1000.0;
            // The passband's ripple of a band at the floor keeps it on the floor.
            const bool shown = db >= double(floorDb) - kFloorSlackDb;
            const int y = shown ? gainAxis.pixelOf(float(std::max(db, double(floorDb)))) : bottom;
            points_[b][i] = CPos(x, std::clamp(y, plot.top, bottom));
            shown_[b][i] = shown;
        }
    }
}

void CBandShapes::draw(CPainter& p, int band) const {
    if (band < 0 || band >= bandCount_ || count_ < 2) return;
    // Only where the band shows, and the step down to the bottom on either
    // side: below the floor every band would run along the bottom edge.
    const CPos* pts = points_[band];
    const bool* shown = shown_[band];
    int i = 0;
    while (i < count_) {
        while (i < count_ && !shown[i]) ++i;
        if (i >= count_) break;
        const int first = i > 0 ? i - 1 : i;
        while (i < count_ && shown[i]) ++i;
        const int last = i < count_ ? i : count_ - 1;
        // A lone point still shows as a dot: the polyline leaves out its end.
        if (last == first)
            p.setPixel(pts[first], p.lineColour());
        else
            p.drawPolyline(pts + first, last - first + 1);
    }
}

float CBandShapes::handover(int k) const {
    return dsp::toLog2Hertz(dsp::Hertz{float(response_.handover(k - 1))}).value;
}

float CBandShapes::borderFor(double sampleRate, float at) {
    const double hz = dsp::CCrossoverResponse::borderForHandover(sampleRate, std::exp2(double(at)));
    return dsp::toLog2Hertz(dsp::Hertz{float(hz)}).value;
}

int CBandShapes::rowAt(int band, int x) const {
    if (band < 0 || band >= bandCount_ || count_ < 2) return -1;
    const int i = std::clamp((x - points_[band][0].x) / kStep, 0, count_ - 1);
    return points_[band][i].y;
}
