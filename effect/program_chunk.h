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

#include "dsp/band_curve_record.h"
#include "effect/param_info.h"

// One band's characteristic: the record is the engine's (dsp/band_curve_record.h).
using BandCurveRecord = dsp::BandCurveRecord;
using dsp::kBandCurveRecordSize;
using dsp::kCurveBlobSize;  // five records: 1300

struct ProgramChunk {
    float normalized[kHostParamCount];            // parameters 0 to 6, normalised 0 to 1
    float units[kParamCurves - kHostParamCount];  // parameters 7 to 14 in their own units
    BandCurveRecord curves[kBandCount];           // parameter 15, band 1 first
};

inline constexpr int kProgramNameSize = 64;

struct ProgramRecord {
    ProgramChunk chunk;
    char name[kProgramNameSize];  // NUL-terminated
};

inline constexpr int32_t kProgramChunkSize = 1360;
inline constexpr int32_t kProgramRecordSize = 1424;
inline constexpr int32_t kProgramCount = 10;
inline constexpr int32_t kBankSize = kProgramRecordSize * kProgramCount;  // 14240

static_assert(std::is_standard_layout_v<ProgramChunk> && sizeof(ProgramChunk) == 1360);
static_assert(offsetof(ProgramChunk, units) == 28 && offsetof(ProgramChunk, curves) == 60);
static_assert(sizeof(ProgramRecord) == 1424 && offsetof(ProgramRecord, name) == 1360);
