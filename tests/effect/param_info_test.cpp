// The parameter table: the set is built from it, a host reads it through the
// effect interface, and its conversions are the set's.
#include "effect/param_info.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "effect/effect_descriptor.h"
#include "effect/engine_value_param.h"
#include "effect/param_set.h"

namespace {

// Compares the static parameter table with the places its contents surface: the records of a
// parameter set, the name and engine-value lookups, and what an effect returns through dispatch.
// The table entry is mostly the expected side, so index i must mean the same parameter in the
// table, the set and the dispatcher. A few literal results anchor comparisons that would otherwise
// pass if both sides were wrong alike. Tests that create an effect end it with EFFECT_CLOSE, which
// must return 1.
TEST(ParamInfo, TheSetHoldsWhatTheTableSays) {
    CParamSet set;
    ASSERT_EQ(set.count(), static_cast<uint32_t>(kCompressorParamCount));
    for (int i = 0; i < kCompressorParamCount; ++i) {
        SCOPED_TRACE(i);
        const ParamInfo& p = kParamInfo[i];
        const ParamRecord& r = set.record(static_cast<uint32_t>(i));
        EXPECT_STREQ(r.name, p.name);
        EXPECT_STREQ(r.label, p.label);
        EXPECT_EQ(r.defaultValue, p.defaultValue);
        EXPECT_EQ(r.min, p.min);
        EXPECT_EQ(r.max, p.max);
        EXPECT_EQ(r.step, p.step);
        EXPECT_EQ(r.size, p.size);
        // Bit i of the mask belongs to parameter i; the shift brings it down to bit 0 for the
        // comparison.
        EXPECT_EQ((set.trackMask() >> i) & 1u, p.tracked ? 1u : 0u);
        EXPECT_EQ(set.isData(static_cast<uint32_t>(i)), p.kind == ParamKind::kData);
        // Fifteen characters plus the terminator fill the 16-byte buffers that the name and unit
        // opcodes write to further down.
        EXPECT_LT(std::strlen(p.name), 16u);
        EXPECT_LT(std::strlen(p.label), 16u);
    }
}

TEST(ParamInfo, ConversionsAreTheSets) {
    CParamSet set;
    for (int i = 0; i < kHostParamCount; ++i) {
        // Runs n from -0.01 to 1.01, so both conversions must also agree a little outside the
        // normalised range.
        for (int k = -10; k <= 1010; ++k) {
            const float n = static_cast<float>(k) / 1000.0f;
            const uint32_t u = static_cast<uint32_t>(i);
            ASSERT_EQ(denormalize(kParamInfo[i], dsp::Normalized{n}), set.denormalize(u, n));
            // The way back starts from the value just produced. It compares the two normalize
            // functions with each other and does not ask for n again, which rounding to the step
            // may have moved.
            const float v = set.denormalize(u, n);
            ASSERT_EQ(normalize(kParamInfo[i], v), set.normalize(u, v));
        }
    }
    // Gain spans -12 to 12 in 240 steps: 0.75 gives 180 steps, or 18 dB above -12.
    EXPECT_EQ(denormalize(kParamInfo[kParamGain], dsp::Normalized{0.75f}), 6.0f);
}

TEST(ParamInfo, NamesCountsAndKinds) {
    EXPECT_EQ(findParam("Border3"), borderParam(3));
    // bandGainParam counts from 0 while the names count from 1; borderParam counts from 1 like its
    // names.
    EXPECT_EQ(findParam("BandGain2"), bandGainParam(1));
    EXPECT_EQ(findParam("border3"), -1);  // exact names; hosts may fold case themselves
    EXPECT_EQ(findParam(""), -1);         // the data parameter has no name
    EXPECT_EQ(findParam(nullptr), -1);
    EXPECT_EQ(kParamInfo[kParamType].kind, ParamKind::kEnumeration);
    EXPECT_EQ(paramTextCount(kParamInfo[kParamType]), 2);
    EXPECT_STREQ(kParamInfo[kParamType].texts[0], "Classic");
    EXPECT_STREQ(kParamInfo[kParamType].texts[1], "Complex");
    EXPECT_EQ(paramTextCount(kParamInfo[kParamGain]), 0);
    int borders = 0;
    int bandGains = 0;
    for (const ParamInfo& p : kParamInfo) {
        borders += p.kind == ParamKind::kLog2Hertz;
        bandGains += p.kind == ParamKind::kDecibels;
    }
    EXPECT_EQ(borders, kBorderCount);
    EXPECT_EQ(bandGains, kBandCount + 1);  // and the output gain
    EXPECT_EQ(kParamInfo[kParamCurves].size,
              kBandCount * static_cast<int>(sizeof(dsp::BandCurveRecord)));
}

TEST(ParamInfo, EveryEngineValueHasItsParameter) {
    using dsp::EngineValue;
    EXPECT_EQ(engineValueParam(EngineValue::kOutputGain), kParamGain);
    EXPECT_EQ(engineValueParam(EngineValue::kBandGain, 0), kParamBandGain1);
    // Band gains are numbered 0 to 4 and borders 1 to 4, so index 5 is past the end for both and 0
    // is no border.
    EXPECT_EQ(engineValueParam(EngineValue::kBandGain, 5), -1);
    EXPECT_EQ(engineValueParam(EngineValue::kBorder, 1), kParamBorder1);
    EXPECT_EQ(engineValueParam(EngineValue::kBorder, 0), -1);
    EXPECT_EQ(engineValueParam(EngineValue::kBorder, 5), -1);
    EXPECT_EQ(engineValueParam(EngineValue::kBandCount), kParamBands);
    EXPECT_EQ(engineValueParam(EngineValue::kMode), kParamType);
    EXPECT_EQ(engineValueParam(EngineValue::kSoftClip), kParamLimiter);
    EXPECT_EQ(engineValueParam(EngineValue::kCurves), kParamCurves);
    EXPECT_EQ(engineValueParam(EngineValue::kMeter), kParamPeak);
}

// What a host learns through the dispatcher is the table, for every index.
TEST(ParamInfo, AHostReadsItThroughTheEffect) {
    EffectDescriptor* d = createEffect(nullptr);
    ASSERT_NE(d, nullptr);
    for (int i = 0; i < kCompressorParamCount; ++i) {
        SCOPED_TRACE(i);
        EffectParameterInfo info;
        // A non-zero fill makes a field the dispatcher leaves unwritten show up, where zeroed
        // memory could match by chance.
        std::memset(&info, 0x55, sizeof info);
        ASSERT_EQ(
            d->dispatch(d, EFFECT_GET_PARAMETER_INFO, i, EFFECT_PARAMETER_INFO_SIZE, &info, 0.0f),
            1);
        const ParamInfo& p = kParamInfo[i];
        EXPECT_STREQ(info.name, p.name);
        EXPECT_STREQ(info.label, p.label);
        EXPECT_STREQ(info.meaning, p.meaning);
        EXPECT_EQ(info.kind, static_cast<int32_t>(p.kind));
        EXPECT_EQ(info.defaultValue, p.defaultValue);
        EXPECT_EQ(info.min, p.min);
        EXPECT_EQ(info.max, p.max);
        EXPECT_EQ(info.step, p.step);
        EXPECT_EQ(info.size, p.size);
        // Must hold before the loop, which uses this count to index the table's texts.
        ASSERT_EQ(info.textCount, paramTextCount(p));
        for (int t = 0; t < info.textCount; ++t) EXPECT_STREQ(info.texts[t], p.texts[t]);
        // The name and unit opcodes say the same.
        char text[16];
        d->dispatch(d, EFFECT_GET_PARAMETER_NAME, i, 0, text, 0.0f);
        EXPECT_STREQ(text, p.name);
        d->dispatch(d, EFFECT_GET_PARAMETER_UNIT, i, 0, text, 0.0f);
        EXPECT_STREQ(text, p.label);
    }
    EffectParameterInfo info{};
    const int32_t size = EFFECT_PARAMETER_INFO_SIZE;
    // The first index past the table, a negative index and a null pointer are each answered with
    // 0.
    EXPECT_EQ(d->dispatch(d, EFFECT_GET_PARAMETER_INFO, kCompressorParamCount, size, &info, 0.0f),
              0);
    EXPECT_EQ(d->dispatch(d, EFFECT_GET_PARAMETER_INFO, -1, size, &info, 0.0f), 0);
    EXPECT_EQ(d->dispatch(d, EFFECT_GET_PARAMETER_INFO, 0, size, nullptr, 0.0f), 0);
    EXPECT_EQ(d->parameterCount, kHostParamCount);
    EXPECT_EQ(d->dispatch(d, EFFECT_CLOSE, 0, 0, nullptr, 0.0f), 1);
}

// A host that does not say it holds a whole record (the plain request with
// value 0, or another size) gets 0, and nothing is written at ptr: not even
// into a buffer smaller than the record.
TEST(ParamInfo, IsWrittenOnlyIntoARecordTheCallerSaysItHolds) {
    EffectDescriptor* d = createEffect(nullptr);
    ASSERT_NE(d, nullptr);
    constexpr unsigned char kUntouched = 0xA5;
    for (const int32_t value : {0, 1, 16, EFFECT_PARAMETER_INFO_SIZE - 1,
                                EFFECT_PARAMETER_INFO_SIZE + 1, -EFFECT_PARAMETER_INFO_SIZE}) {
        SCOPED_TRACE(value);
        // Full record size, so even a wrongly accepted request would stay in bounds and be seen as
        // changed bytes.
        unsigned char buffer[sizeof(EffectParameterInfo)];
        std::memset(buffer, kUntouched, sizeof buffer);
        EXPECT_EQ(d->dispatch(d, EFFECT_GET_PARAMETER_INFO, 0, value, buffer, 0.0f), 0);
        for (unsigned char b : buffer) ASSERT_EQ(b, kUntouched);
    }
    EXPECT_EQ(d->dispatch(d, EFFECT_CLOSE, 0, 0, nullptr, 0.0f), 1);
}

}  // namespace
