// param_set.h: CParamSet, the compressor's seventeen parameters as
// effect/param_info.h describes them, with their values, change bits and
// counters (CParamTable).
//
// The curves (15) live in a CSharedBlob: the audio side's takeData always
// gets one complete write of them and never waits. Every write of them is
// repaired into the shape of a curve the editor could draw
// (curve_record_repair.h).
#pragma once

#include <memory>

#include "effect/param_info.h"
#include "effect/param_table.h"
#include "effect/shared_blob.h"

class CParamSet : public CParamTable {
public:
    // Defines every parameter of kParamInfo, and the flat curve for every band.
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
