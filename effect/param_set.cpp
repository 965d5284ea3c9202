#include "effect/param_set.h"

#include <cstring>

#include "effect/curve_record_repair.h"
#include "effect/program_chunk.h"

CParamSet::CParamSet()
    : CParamTable(kCompressorParamCount),
      dataPtrs_(new std::unique_ptr<CSharedBlob>[kCompressorParamCount]) {
    define(0, 0.0f, -12.0f, 12.0f, 0.1f, "dB", "Gain", true, 4);
    define(1, 0.0f, 0.0f, 1.0f, 1.0f, "On/Off", "Solo", true, 4);
    static const char* const bandGainNames[5] = {"BandGain1", "BandGain2", "BandGain3", "BandGain4",
                                                 "BandGain5"};
    for (uint32_t b = 0; b < 5; ++b)
        define(kParamBandGain1 + b, 0.0f, -12.0f, 12.0f, 0.1f, "dB", bandGainNames[b], true, 4);
    define(7, 1.0f, 0.0f, 4.0f, 1.0f, "#", "ActBand", true, 4);
    define(8, 3.0f, 1.0f, 5.0f, 1.0f, "#", "Bands", true, 4);
    define(9, 8.0f, 4.0f, 16.0f, 0.1f, "", "Border1", true, 4);
    define(10, 11.0f, 4.0f, 16.0f, 0.1f, "", "Border2", true, 4);
    define(11, 15.0f, 4.0f, 16.0f, 0.1f, "", "Border3", true, 4);
    define(12, 16.0f, 4.0f, 16.0f, 0.1f, "", "Border4", true, 4);
    define(13, 1.0f, 0.0f, 1.0f, 1.0f, "", "Type", true, 4);
    define(14, 0.0f, 0.0f, 1.0f, 1.0f, "On/Off", "Limiter", true, 4);
    define(15, 0.0f, 0.0f, 1.0f, 0.0f, "", "", true, kCurveBlobSize);
    define(16, 0.0f, 0.0f, 1.0f, 0.01f, "", "Peak", false, 4);

    // Every band starts as the straight line (0,0)-(1,1): uncompressed.
    BandCurveRecord flat[kCurveBands];
    std::memset(flat, 0, sizeof flat);
    for (BandCurveRecord& band : flat) {
        band.x[1] = band.y[1] = 1.0f;
        band.count = 2;
    }
    setData(kParamCurves, flat, kCurveBlobSize, 0);
}

CParamSet::~CParamSet() = default;

void CParamSet::define(uint32_t index, float value, float min, float max, float step,
                       const char* label, const char* name, bool tracked, int32_t size) {
    if (index >= count_) return;
    CParamTable::define(index, value, min, max, step, label, name, tracked, size);
    if (size != 4)
        dataPtrs_[index] = std::make_unique<CSharedBlob>(size);
    else
        dataPtrs_[index].reset();
}

void CParamSet::setData(uint32_t index, const void* source, int32_t size, int32_t offset) {
    if (index >= count_) return;
    if (CSharedBlob* blob = dataPtrs_[index].get()) {
        // The curves leave here in the shape the characteristic tables need,
        // whoever wrote them.
        const CSharedBlob::Repair repair = index == kParamCurves ? repairCurveRecords : nullptr;
        if (!blob->write(source, size, offset, repair)) return;
    }
    markChanged(index);
}

bool CParamSet::takeData(uint32_t index, void* target, int32_t size, int32_t offset) {
    if (index >= count_) return false;
    CSharedBlob* blob = dataPtrs_[index].get();
    if (!blob) {
        clearChanged(index);
        return false;
    }
    // Clear first: a write publishing after this point marks it again.
    clearChanged(index);
    return blob->take(target, size, offset);
}

bool CParamSet::getData(uint32_t index, void* target, int32_t size, int32_t offset) const {
    if (index >= count_) return false;
    const CSharedBlob* blob = dataPtrs_[index].get();
    return blob ? blob->read(target, size, offset) : false;
}
