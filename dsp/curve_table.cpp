#include "dsp/curve_table.h"

#include <algorithm>
#include <cmath>

namespace dsp {

namespace {

// Table position rounded half up, computed on a limited value so that a wild
// point (far outside 0..1) cannot overflow the conversion to int. Limiting to
// -1 .. n does not change which entries a segment covers.
int roundedPosition(float f, int n) {
    const float limited = std::clamp(f, -1.0f, static_cast<float>(n));
    return static_cast<int>(std::floor(limited + 0.5f));
}

}  // namespace

CCurveTable::CCurveTable(float xmin, float xmax, float ymin, float ymax, int flags, int n)
    : m_xmax(xmax),
      m_flags(flags),
      m_n(std::max(n, 2)),
      m_scaleX(0.0f, 1.0f, xmin, xmax, 0),
      m_scaleY(0.0f, 1.0f, ymin, ymax, 0),
      m_scaleIndex(xmin, xmax, 0.0f, static_cast<float>(std::max(n, 2) - 1), 0),
      m_values(static_cast<std::size_t>(std::max(n, 2)), 0.0f) {
    // Start from the straight 1:1 line so the table is never undefined.
    const float x[2] = {0.0f, 1.0f};
    const float y[2] = {0.0f, 1.0f};
    build(x, y, 2);
}

bool CCurveTable::build(const float* x, const float* y, int count) {
    if (count > kMaxPoints || count < kMinPoints || x == nullptr || y == nullptr) {
        return false;
    }
    // Point lists come from program chunks; refuse garbage instead of
    // spreading NaN gains into the audio.
    for (int i = 0; i < count; ++i) {
        if (!std::isfinite(x[i]) || !std::isfinite(y[i])) {
            return false;
        }
    }

    m_pointCount = count;
    m_largestX = -1e30f;
    m_smallestX = 1e30f;
    for (int i = 0; i < count; ++i) {
        m_pointsX[i] = m_scaleX.map(&x[i]);
        m_pointsY[i] = m_scaleY.map(&y[i]);
        m_largestX = std::max(m_largestX, m_pointsX[i]);
        m_smallestX = std::min(m_smallestX, m_pointsX[i]);
    }

    const bool gainForm = isGainForm();
    for (int i = 1; i < count; ++i) {
        const float f0 = m_scaleIndex.map(&m_pointsX[i - 1]);
        const float f1 = m_scaleIndex.map(&m_pointsX[i]);
        const float dx = f1 - f0;
        const float y0 = m_pointsY[i - 1];
        const float dy = m_pointsY[i] - y0;
        const int j0 = std::max(roundedPosition(f0, m_n), 0);
        const int j1 = std::min(roundedPosition(f1, m_n), m_n - 1);

        for (int j = j0; j <= j1; ++j) {
            const float yj = dx == 0.0f ? y0 : y0 + static_cast<float>(j - j0) * dy / dx;
            if (gainForm) {
                const float position = static_cast<float>(j);
                m_values[static_cast<std::size_t>(j)] = yj / m_scaleIndex.unmap(&position);
            } else {
                m_values[static_cast<std::size_t>(j)] = yj;
            }
        }

        // Below the first point hold its value (its gain, in the gain form:
        // a line parallel to 1:1 in dB); above the last point likewise.
        if (i == 1 && j0 <= m_n - 1) {
            std::fill(m_values.begin(), m_values.begin() + j0,
                      m_values[static_cast<std::size_t>(j0)]);
        }
        if (i == count - 1 && j1 >= 0) {
            std::fill(m_values.begin() + j1 + 1, m_values.end(),
                      m_values[static_cast<std::size_t>(j1)]);
        }
    }
    return true;
}

std::int16_t CCurveTable::evaluate(float x, float* outX, float* outY) const {
    std::int16_t result = 0;
    if (x > m_largestX) {
        x = m_largestX;
        result = 1;
    } else if (x < m_smallestX || std::isnan(x)) {
        x = m_smallestX;
        result = -1;
    }

    float t = 0.0f;
    if (x > m_xmax) {
        t = m_values[static_cast<std::size_t>(m_n - 1)];
    } else {
        // The same lookup as the compressor stage: position (N - 2) * x,
        // rounded to nearest (ties to even), extended along the segment
        // j .. j + 1. The index is kept inside the table for points that lie
        // below the table's amplitude range.
        const float p = static_cast<float>(m_n - 2) * x;
        const float rounded = std::clamp(std::nearbyint(p), 0.0f, static_cast<float>(m_n - 2));
        const int j = static_cast<int>(rounded);
        const float v0 = m_values[static_cast<std::size_t>(j)];
        const float v1 = m_values[static_cast<std::size_t>(j + 1)];
        t = v0 + (v1 - v0) * (p - rounded);
    }

    if (outX != nullptr) {
        *outX = m_scaleX.unmap(&x);
    }
    if (outY != nullptr) {
        *outY = m_scaleY.unmap(&t);
    }
    return result;
}

}  // namespace dsp
