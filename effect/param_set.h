// param_set.h: CParamSet, the compressor's seventeen parameters.
//
//  index name        unit            range      step  meaning
//   0    Gain        dB              -12..12    0.1   output gain
//   1    Solo        On/Off          0..1       1     only the active band is heard
//   2-6  BandGain1-5 dB              -12..12    0.1   band gains, band 1 lowest
//   7    ActBand     #               0..4       1     active band, 0-based
//   8    Bands       #               1..5       1     number of bands
//   9-12 Border1-4   log2 Hz         4..16      0.1   band borders
//   13   Type        0 Classic, 1 Complex
//   14   Limiter     On/Off                           soft clip of the output
//   15   (data)      1300 bytes: five BandCurveRecord
//   16   Peak        meter value of the active band, -1 when none; untracked
//
// The curves (15) live in a CSharedBlob: the audio side's takeData always
// gets one complete write of them and never waits. Every write of them is
// repaired into the shape of a curve the editor could draw
// (curve_record_repair.h).
#pragma once

#include <memory>

#include "effect/param_table.h"
#include "effect/shared_blob.h"

enum CompressorParam : int {
    kParamGain = 0,
    kParamSolo = 1,
    kParamBandGain1 = 2,
    kParamActBand = 7,
    kParamBands = 8,
    kParamBorder1 = 9,
    kParamType = 13,
    kParamLimiter = 14,
    kParamCurves = 15,
    kParamPeak = 16,
    kCompressorParamCount = 17,
    kHostParamCount = 7,  // the host sees 0 to 6, normalised
};

class CParamSet : public CParamTable {
public:
    CParamSet();
    ~CParamSet() override;

    // Data parameters copy into / out of their storage; out-of-range requests
    // are refused (nothing copied, nothing marked). setData marks the
    // parameter changed only after the new bytes are published.
    void setData(uint32_t index, const void* source, int32_t size, int32_t offset) override;
    bool takeData(uint32_t index, void* target, int32_t size, int32_t offset) override;
    bool getData(uint32_t index, void* target, int32_t size, int32_t offset) const override;
    void define(uint32_t index, float value, float min, float max, float step, const char* label,
                const char* name, bool tracked, int32_t size) override;

private:
    std::unique_ptr<std::unique_ptr<CSharedBlob>[]> dataPtrs_;
};
