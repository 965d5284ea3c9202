// band_shapes.h: CBandShapes, the outlines of the Frequency Bands display
// drawn as the bands really sound: each band's magnitude response through
// the splitter's crossovers, times its gain, in dB over the display's
// logarithmic frequency axis.
//
// rebuild designs the borders the way the engine does (the shared
// CCrossoverResponse) and traces every band once; draw only strokes the
// stored outlines. Where the outline falls below the gain axis it steps down
// to the bottom edge it is given and is left out from there on. Nothing is allocated after
// construction.
#pragma once

#include "dsp/crossover_response.h"
#include "gui/geometry.h"

class CPainter;
class CDisplayAxis;
namespace dsp {
class CValueScale;
}

class CBandShapes {
public:
    static constexpr int kMaxBands = dsp::CCrossoverResponse::kMaxBorders + 1;
    static constexpr int kStep = 2;  // pixels between traced points
    static constexpr int kMaxPoints = 1024;

    // bordersLog2: bandCount + 1 borders in log2 Hz (the outer two are the
    // axis ends); gainsDb: bandCount gains. xScale maps log2 Hz to columns,
    // yScale dB to rows; plot is where the outline may run, bottom the row
    // it runs along below the axis.
    void rebuild(double sampleRate, const float* bordersLog2, const float* gainsDb, int bandCount,
                 const dsp::CValueScale& xScale, const CDisplayAxis& gainAxis, float floorDb,
                 const CBounds& plot, int bottom);
    void draw(CPainter& p, int band) const;

    // Where border k (1 .. bandCount - 1) hands over, in log2 Hz.
    float handover(int k) const;
    // The border (log2 Hz) whose bands hand over at log2 Hz `at`.
    static float borderFor(double sampleRate, float at);
    // The outline's row at column x for band b (tests).
    int rowAt(int band, int x) const;

    const dsp::CCrossoverResponse& response() const { return response_; }
    int pointCount() const { return count_; }
    const CPos* points(int band) const { return points_[band]; }

private:
    dsp::CCrossoverResponse response_;
    CPos points_[kMaxBands][kMaxPoints];
    bool shown_[kMaxBands][kMaxPoints] = {};
    int count_ = 0;
    int bandCount_ = 0;
};
