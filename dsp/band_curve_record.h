// band_curve_record.h: the band counts and the byte record of one band's
// characteristic, as the engine reads them and the effect stores them.
//
//   offset   0  float32[32]  x: input level of each point, increasing
//   offset 128  float32[32]  y: output level of each point, increasing
//   offset 256  int32        count: points in use, 2 to 32
//
// 260 bytes, little-endian, no padding; five records back to back (band 1
// first) make the curve data of a program. Coordinates 0.0 to 1.0 stand
// linearly for amplitudes 0.000001 (-120 dB) to 1.0 (full scale). Entries at
// and above count mean nothing. The record is read and written as this
// struct in the machine's byte order, which is little-endian on every target
// of the program.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace dsp {

inline constexpr int kMaxBands = 5;                 // bands of the splitter
inline constexpr int kBorderCount = kMaxBands - 1;  // borders between them
inline constexpr int kCurvePoints = 32;             // points of one band's curve

struct BandCurveRecord {
    float x[kCurvePoints];
    float y[kCurvePoints];
    std::int32_t count;
};

inline constexpr int kBandCurveRecordSize = 260;
inline constexpr int kCurveBlobSize = kBandCurveRecordSize * kMaxBands;  // 1300

static_assert(sizeof(float) == 4 && sizeof(std::int32_t) == 4);
static_assert(std::is_standard_layout_v<BandCurveRecord> &&
              sizeof(BandCurveRecord) == kBandCurveRecordSize);
static_assert(offsetof(BandCurveRecord, y) == 128 && offsetof(BandCurveRecord, count) == 256);

// The straight line (0, 0) - (1, 1) of two points: the band is left
// uncompressed.
constexpr BandCurveRecord flatCurveRecord() {
    BandCurveRecord r{};
    r.x[1] = r.y[1] = 1.0f;
    r.count = 2;
    return r;
}

}  // namespace dsp
