// dynamics_engine_params.h: what the dynamics engine needs from the effect's
// parameter set.
//
// dsp/ knows nothing of the effect layer, so the engine reads and writes
// parameters through this small interface. The effect implements it over its
// parameter set (an adapter that forwards to the set) and hands it to
// CDynamicsEngine::applyParameters, rebuildBands and updateMeter.
//
// Values are in the parameters' own units (dB, band index, base-2 logarithm of
// a frequency in Hz, on/off), never normalised.
//
// Threads: the engine calls these from the audio thread (applyParameters,
// updateMeter) and from the thread that changes the band count (rebuildBands),
// possibly at the same time as the GUI thread writes new values. Every
// operation must therefore be safe against concurrent writers and must never
// block: change bits are atomic read-modify-writes, values are single 32-bit
// words, the counters are atomic.
#pragma once

#include <cstdint>

namespace dsp {

// Indices of the compressor's parameters, as the engine uses them.
enum EngineParam : int {
    kParamGain = 0,       // output gain, dB
    kParamSolo = 1,       // 0 off, 1 on
    kParamBandGain1 = 2,  // band gains 1..5 at 2..6, dB
    kParamActBand = 7,    // active band, 0-based
    kParamBands = 8,      // number of bands, 1..5
    kParamBorder1 = 9,    // borders 1..4 at 9..12, log2 of Hz
    kParamType = 13,      // 0 Classic, 1 Complex
    kParamLimiter = 14,   // soft clip, 0 off, 1 on
    kParamCurves = 15,    // data: five band curve records, 1300 bytes
    kParamPeak = 16,      // meter value written by the engine; -1 = none
};

// Byte layout of the curve data (parameter kParamCurves): five records of
// 32 float x, 32 float y and an int32 point count, little-endian, band 1 first.
inline constexpr int kCurvePointCapacity = 32;
inline constexpr int kCurveRecordBytes = 260;
inline constexpr int kCurveBandCount = 5;
inline constexpr int kCurveDataBytes = kCurveRecordBytes * kCurveBandCount;  // 1300

class CEngineParams {
public:
    virtual ~CEngineParams() = default;

    // True when any parameter is marked changed (the change mask is non-zero).
    virtual bool anyChanged() const = 0;
    // True when parameter index is marked changed.
    virtual bool isChanged(int index) const = 0;
    // The value of parameter index in its unit; clears its change bit.
    virtual float takeValue(int index) = 0;
    // Copies size bytes of data parameter index into target and clears its
    // change bit, but only if the copy is consistent: a copy that overlapped a
    // concurrent write must return false and leave the change bit set, so the
    // engine applies nothing now and tries again at the next block. Never
    // blocks. (Clear the bit before copying and check a write sequence counter
    // around the copy, for instance.)
    virtual bool takeData(int index, void* target, int size) = 0;
    // Writes parameter index without marking it changed for the engine
    // (used for kParamPeak only).
    virtual void setValue(int index, float value) = 0;
    // Marks every tracked parameter changed (change mask = track mask).
    virtual void markAllChanged() = 0;
    // Raises / lowers (not below 0) the set's suspend counter; while it is
    // non-zero the effect does not call applyParameters.
    virtual void raiseSuspend() = 0;
    virtual void lowerSuspend() = 0;
};

}  // namespace dsp
