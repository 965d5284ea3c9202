/*
 * Adds byte storage to the numeric table: a parameter whose size is not 4 gets a blob in
 * dataPtrs_. The constructor defines every row, then sends flat curves through the same setData as
 * later writes. Writes mark after the bytes are in and takes unmark before copying, so a change in
 * between is seen again.
 */
#include "effect/param_set.h"

#include "effect/curve_record_repair.h"
#include "effect/program_chunk.h"

CParamSet::CParamSet()
    : CParamTable(kCompressorParamCount),
      dataPtrs_(new std::unique_ptr<CSharedBlob>[kCompressorParamCount]) {
    for (uint32_t i = 0; i < kCompressorParamCount; ++i) {
        const ParamInfo& p = kParamInfo[i];
        define(i, p.defaultValue, p.min, p.max, p.step, p.label, p.name, p.tracked, p.size);
    }
    // Every band starts as the straight line (0,0)-(1,1): uncompressed.
    BandCurveRecord flat[kBandCount];
    for (BandCurveRecord& band : flat) band = dsp::flatCurveRecord();
    // Needs the defines above: without a blob at this index, setData would mark the parameter and
    // store nothing.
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
        // A refused write leaves the mark alone, so the engine is not sent to fetch unchanged
        // curves.
        if (!blob->write(source, size, offset, repair)) return;
    }
    markChanged(index);
}

bool CParamSet::takeData(uint32_t index, void* target, int32_t size, int32_t offset) {
    if (index >= count_) return false;
    CSharedBlob* blob = dataPtrs_[index].get();
    if (!blob) {
        // A number has no blob: its mark is cleared, but nothing is copied, and takeValue is the
        // way to read it.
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
