/*
 * Repairs a block of curve records in place, one at a time, using a single forward pass over each
 * record's points.
 */
#include "effect/curve_record_repair.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

float unitCoordinate(float v) { return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f; }

}  // namespace

void repairCurveRecord(BandCurveRecord& r) {
    if (r.count < 2 || r.count > kCurvePoints) {
        r = dsp::flatCurveRecord();
        return;
    }
    const int32_t last = r.count - 1;
    for (int32_t i = 0; i <= last; ++i) {
        r.x[i] = unitCoordinate(r.x[i]);
        r.y[i] = unitCoordinate(r.y[i]);
        // The previous point is already final, so one pass suffices: x values 0, 0.6, 0.4, 1
        // become 0, 0.6, 0.6, 1.
        if (i > 0) {
            r.x[i] = std::max(r.x[i], r.x[i - 1]);
            r.y[i] = std::max(r.y[i], r.y[i - 1]);
        } else {
            r.x[0] = 0.0f;
        }
    }
    // Cannot break the order, since no x exceeds 1 by now; with at least two points it never
    // overwrites the first.
    r.x[last] = 1.0f;
}

void repairCurveRecords(void* data, int32_t bytes) {
    if (!data) return;
    auto* place = static_cast<unsigned char*>(data);
    // A trailing partial record stays untouched.
    for (int32_t at = 0; at + kBandCurveRecordSize <= bytes; at += kBandCurveRecordSize) {
        // Copied out and back: the bytes need not be aligned for a record.
        BandCurveRecord r;
        std::memcpy(&r, place + at, sizeof r);
        repairCurveRecord(r);
        std::memcpy(place + at, &r, sizeof r);
    }
}
