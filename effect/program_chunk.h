// program_chunk.h: the byte formats built from the compressor's parameters.
//
//   BandCurveRecord  260 bytes   one band's characteristic
//   ProgramChunk    1360 bytes   the settings of one program (presets, chunks)
//   ProgramRecord   1424 bytes   a ProgramChunk and the program's name
//   bank           14240 bytes   ten ProgramRecords back to back
//
// All little-endian, no header, no padding. Curve coordinates 0.0 to 1.0
// stand linearly for amplitudes 0.000001 (-120 dB) to 1.0 (full scale).
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

inline constexpr int kCurvePoints = 32;
inline constexpr int kCurveBands = 5;

struct BandCurveRecord {
    float x[kCurvePoints];  // input level of each point, increasing
    float y[kCurvePoints];  // output level of each point, increasing
    int32_t count;          // points in use, 2 to 32; entries above mean nothing
};

struct ProgramChunk {
    float normalized[7];                  // parameters 0 to 6, normalised 0 to 1
    float units[8];                       // parameters 7 to 14 in their own units
    BandCurveRecord curves[kCurveBands];  // parameter 15, band 1 first
};

inline constexpr int kProgramNameSize = 64;

struct ProgramRecord {
    ProgramChunk chunk;
    char name[kProgramNameSize];  // NUL-terminated
};

inline constexpr int32_t kBandCurveRecordSize = 260;
inline constexpr int32_t kCurveBlobSize = kBandCurveRecordSize * kCurveBands;  // 1300
inline constexpr int32_t kProgramChunkSize = 1360;
inline constexpr int32_t kProgramRecordSize = 1424;
inline constexpr int32_t kProgramCount = 10;
inline constexpr int32_t kBankSize = kProgramRecordSize * kProgramCount;  // 14240

static_assert(sizeof(float) == 4 && sizeof(int32_t) == 4);
static_assert(std::is_standard_layout_v<BandCurveRecord> && sizeof(BandCurveRecord) == 260);
static_assert(offsetof(BandCurveRecord, y) == 128 && offsetof(BandCurveRecord, count) == 256);
static_assert(std::is_standard_layout_v<ProgramChunk> && sizeof(ProgramChunk) == 1360);
static_assert(offsetof(ProgramChunk, units) == 28 && offsetof(ProgramChunk, curves) == 60);
static_assert(sizeof(ProgramRecord) == 1424 && offsetof(ProgramRecord, name) == 1360);
