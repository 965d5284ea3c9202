// CCurveTable: turns a band's characteristic (up to 32 points, coordinates
// 0.0 .. 1.0 standing linearly for amplitudes xmin .. xmax and ymin .. ymax)
// into a table of N entries over the input amplitude, by straight lines
// between the points.
//
// Two forms, chosen by flags bit 0 at construction:
//   gain form  (kGainForm): entry = output amplitude / input amplitude of the
//              entry; the engine hands these to the band compressors.
//   level form (0):         entry = output amplitude; the Characteristic
//              display evaluates it to place its level dot.
// Entry j belongs to the amplitude xmin + j * (xmax - xmin) / (N - 1).
//
// A new table holds the straight 1:1 line ((0,0), (1,1)), so it is usable
// before the first build.
#pragma once

#include <cstdint>
#include <vector>

#include "dsp/value_scale.h"

namespace dsp {

class CCurveTable {
public:
    static constexpr int kGainForm = 1;
    static constexpr int kMaxPoints = 32;
    static constexpr int kMinPoints = 2;

    CCurveTable(float xmin, float xmax, float ymin, float ymax, int flags, int n);
    virtual ~CCurveTable() = default;

    // Rebuilds the table from points sorted by ascending x. A list of fewer
    // than 2 or more than 32 points, or one with a coordinate that is not a
    // finite number, is rejected and the table keeps its previous content.
    // Returns whether the table was rebuilt.
    bool build(const float* x, const float* y, int count);

    const float* values() const { return m_values.data(); }
    int size() const { return m_n; }
    bool isGainForm() const { return (m_flags & kGainForm) != 0; }
    int pointCount() const { return m_pointCount; }

    // Looks the curve up at the amplitude x. Returns 1 if x lay above the
    // rightmost point, -1 if below the leftmost, 0 otherwise; outX receives
    // the (limited) x back on the 0..1 point scale, outY the looked-up value
    // on the 0..1 point scale.
    std::int16_t evaluate(float x, float* outX, float* outY) const;

private:
    float m_xmax;
    int m_flags;
    int m_n;
    CValueScale m_scaleX;      // point x 0..1 -> amplitude xmin..xmax
    CValueScale m_scaleY;      // point y 0..1 -> amplitude ymin..ymax
    CValueScale m_scaleIndex;  // amplitude xmin..xmax -> table position 0..N-1
    float m_pointsX[kMaxPoints] = {};
    float m_pointsY[kMaxPoints] = {};
    std::vector<float> m_values;
    float m_largestX = -1e30f;
    float m_smallestX = 1e30f;
    int m_pointCount = 0;
};

}  // namespace dsp
