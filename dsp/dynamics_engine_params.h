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

#include "dsp/band_curve_record.h"

namespace dsp {

// What the engine reads and writes, by meaning. The numbering of the
// parameters is the effect's (effect/param_info.h); the effect's adapter
// maps each of these to its parameter. kBandGain takes the band (0 to 4) as
// its slot, kBorder the border (1 to 4); the others take slot 0.
enum class EngineValue : int {
    kOutputGain,  // dB
    kSolo,        // 0 off, 1 on
    kBandGain,    // dB
    kActiveBand,  // 0-based
    kBandCount,   // 1 to 5
    kBorder,      // log2 of Hz
    kMode,        // 0 Classic, 1 Complex
    kSoftClip,    // 0 off, 1 on
    kCurves,      // data: five BandCurveRecord (dsp/band_curve_record.h)
    kMeter,       // written by the engine; -1 = no value
};

class CEngineParams {
public:
    virtual ~CEngineParams() = default;

    // True when any parameter is marked changed (the change mask is non-zero).
    virtual bool anyChanged() const = 0;
    // True when the value is marked changed.
    virtual bool isChanged(EngineValue what, int slot = 0) const = 0;
    // The value in its unit; clears its change bit.
    virtual float takeValue(EngineValue what, int slot = 0) = 0;
    // Copies size bytes of the data (kCurves) into target and clears its
    // change bit, but only if the copy is consistent: a copy that overlapped a
    // concurrent write must return false and leave the change bit set, so the
    // engine applies nothing now and tries again at the next block. Never
    // blocks. (Clear the bit before copying and check a write sequence counter
    // around the copy, for instance.)
    virtual bool takeData(EngineValue what, void* target, int size) = 0;
    // Writes the value without marking it changed for the engine (used for
    // kMeter only).
    virtual void setValue(EngineValue what, float value) = 0;
    // Marks every tracked parameter changed (change mask = track mask).
    virtual void markAllChanged() = 0;
    // Raises / lowers (not below 0) the set's suspend counter; while it is
    // non-zero the effect does not call applyParameters.
    virtual void raiseSuspend() = 0;
    virtual void lowerSuspend() = 0;
};

}  // namespace dsp
