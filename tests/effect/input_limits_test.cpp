// Input from outside the effect that must not reach the sound as it came:
// curve records that break their own shape, parameter values outside their
// range or not numbers at all, block sizes and sample rates at the edges.
//
//   - a fixture: one effect, a sine through it, the loudest output
//   - curve records: the repair itself, then every road they come in by
//   - parameter values: every parameter by every entry
//   - the smallest blocks, refused sample rates and the latency reported
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "effect/compressor_effect.h"
#include "effect/curve_record_repair.h"
#include "effect/effect_descriptor.h"
#include "effect/factory_presets.h"
#include "effect/param_set.h"
#include "effect/program_chunk.h"

namespace {

constexpr int kFrames = 1024;

class InputLimits : public testing::Test {
protected:
    void SetUp() override {
        d = createEffect(nullptr);
        ASSERT_NE(d, nullptr);
    }
    void TearDown() override {
        if (d) d->dispatch(d, EFFECT_CLOSE, 0, 0, nullptr, 0.0f);
    }
    int32_t op(int32_t opcode, int32_t index = 0, int32_t value = 0, void* ptr = nullptr,
               float opt = 0.0f) {
        return d->dispatch(d, opcode, index, value, ptr, opt);
    }
    CCompressorEffect* effect() { return static_cast<CCompressorEffect*>(d->object); }
    CParamSet& set() { return *effect()->paramSet(); }

    // The current program as a chunk.
    ProgramRecord program() {
        void* data = nullptr;
        EXPECT_EQ(op(EFFECT_GET_CHUNK, 1, 0, &data), kProgramRecordSize);
        ProgramRecord record;
        std::memcpy(&record, data, sizeof record);
        return record;
    }
    // One band, no gains, no soft clip: the band's curve alone shapes the sound.
    ProgramRecord oneBand(const BandCurveRecord& curve) {
        ProgramRecord record = program();
        record.chunk.units[1] = 1.0f;  // "Bands"
        record.chunk.units[7] = 0.0f;  // "Limiter"
        record.chunk.curves[0] = curve;
        return record;
    }

    // The loudest output sample of a 1 kHz sine at the given peak, over
    // `blocks` blocks, after the first `settle` blocks (0: from the start).
    float loudestOutput(float amplitude, int blocks = 40, int settle = 0) {
        std::vector<float> storage(4 * kFrames);
        float* in[2] = {&storage[0], &storage[kFrames]};
        float* out[2] = {&storage[2 * kFrames], &storage[3 * kFrames]};
        float loudest = 0.0f;
        long n = 0;
        for (int block = 0; block < blocks; ++block) {
            for (int i = 0; i < kFrames; ++i, ++n)
                in[0][i] = in[1][i] = amplitude * std::sin(2.0f * 3.14159265f * 1000.0f *
                                                           static_cast<float>(n) / 44100.0f);
            d->processOverwrite(d, in, out, kFrames);
            if (block < settle) continue;
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < kFrames; ++i) {
                    if (!std::isfinite(out[c][i])) return INFINITY;
                    loudest = std::max(loudest, std::fabs(out[c][i]));
                }
        }
        return loudest;
    }

    EffectDescriptor* d = nullptr;
};

BandCurveRecord curve(std::vector<std::pair<float, float>> points, int32_t count = -1) {
    BandCurveRecord r{};
    for (std::size_t i = 0; i < points.size(); ++i) {
        r.x[i] = points[i].first;
        r.y[i] = points[i].second;
    }
    r.count = count < 0 ? static_cast<int32_t>(points.size()) : count;
    return r;
}

// In shape: 2 to 32 points, 0..1, ends at x = 0 and x = 1, both coordinates
// non-decreasing.
::testing::AssertionResult inShape(const BandCurveRecord& r) {
    if (r.count < 2 || r.count > kCurvePoints)
        return ::testing::AssertionFailure() << "count " << r.count;
    if (r.x[0] != 0.0f || r.x[r.count - 1] != 1.0f)
        return ::testing::AssertionFailure() << "ends at x " << r.x[0] << ", " << r.x[r.count - 1];
    for (int i = 0; i < r.count; ++i) {
        if (!(r.x[i] >= 0.0f && r.x[i] <= 1.0f && r.y[i] >= 0.0f && r.y[i] <= 1.0f))
            return ::testing::AssertionFailure() << "point " << i << " outside 0..1";
        if (i > 0 && (r.x[i] < r.x[i - 1] || r.y[i] < r.y[i - 1]))
            return ::testing::AssertionFailure() << "point " << i << " goes backwards";
    }
    return ::testing::AssertionSuccess();
}

// Records that break their shape, each with what made it dangerous or odd.
struct BadCurve {
    const char* what;
    BandCurveRecord record;
};
std::vector<BadCurve> badCurves() {
    const float nan = std::nanf("");
    return {
        {"last point near x = 0 with y = 1", curve({{0, 1}, {1e-7f, 1}})},
        {"every point at x = 0", curve({{0, 0.5f}, {0, 1}})},
        {"last point far left of a higher one", curve({{0, 0}, {0.6f, 0.9f}, {0.001f, 1}})},
        {"x running backwards", curve({{1, 1}, {0.5f, 1}, {0, 1}})},
        {"y falling", curve({{0, 1}, {0.5f, 0.2f}, {1, 0.1f}})},
        {"first point off the left edge", curve({{0.4f, 1}, {0.5f, 1}})},
        {"last point off the right edge", curve({{0, 0.9f}, {0.002f, 1}})},
        {"coordinates outside 0..1", curve({{-3, 7}, {0.3f, -2}, {5, 9}})},
        {"not numbers", curve({{nan, nan}, {0.5f, INFINITY}, {nan, 1}})},
        {"too many points", curve({{0, 1}, {1e-7f, 1}}, 33)},
        {"too few points", curve({{0, 1}}, 1)},
    };
}

// A curve the editor can draw that gives the most gain: the first point as
// high as it may go below the last.
const BandCurveRecord kLoudestEditorCurve = curve({{0, 0.99f}, {1, 1}});

TEST(CurveRecordRepair, PutsEveryRecordInShapeAndKeepsGoodOnes) {
    for (const BadCurve& bad : badCurves()) {
        SCOPED_TRACE(bad.what);
        BandCurveRecord r = bad.record;
        repairCurveRecord(r);
        EXPECT_TRUE(inShape(r));
    }
    // The end points move to the edges, the rest keeps its place where it can.
    BandCurveRecord r = curve({{0.2f, 0.1f}, {0.5f, 0.6f}, {0.4f, 0.5f}, {0.8f, 0.9f}});
    repairCurveRecord(r);
    const float x[4] = {0.0f, 0.5f, 0.5f, 1.0f}, y[4] = {0.1f, 0.6f, 0.6f, 0.9f};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(r.x[i], x[i]) << i;
        EXPECT_EQ(r.y[i], y[i]) << i;
    }

    // Good records, the presets' among them, stay as they are, bit for bit.
    std::vector<BandCurveRecord> good = {kLoudestEditorCurve, curve({{0, 0}, {1, 1}}),
                                         curve({{0, 0}, {0.25f, 0.25f}, {0.25f, 0.5f}, {1, 0.5f}})};
    for (int n = 1; n <= kFactoryPresetCount; ++n)
        for (const BandCurveRecord& band : factoryPreset(n)->curves) good.push_back(band);
    for (const BandCurveRecord& band : good) {
        BandCurveRecord copy = band;
        repairCurveRecord(copy);
        EXPECT_EQ(std::memcmp(&copy, &band, sizeof band), 0);
    }
}

// A -20 dB sine through one band: a record out of shape must not give more
// than the loudest curve the editor can draw, whichever road it comes by.
TEST_F(InputLimits, CurveRecordsOutOfShapeGiveNoMoreGainThanTheEditorCan) {
    ProgramRecord reference = oneBand(kLoudestEditorCurve);
    op(EFFECT_SET_CHUNK, 1, kProgramChunkSize, &reference);
    const float editorLoudest = loudestOutput(0.1f);
    ASSERT_GT(editorLoudest, 0.5f);  // it does give a lot of gain
    ASSERT_LT(editorLoudest, 30.0f);

    enum Road { kProgramChunk, kBank, kCurveParameter };
    const char* roadNames[] = {"program chunk", "bank", "curve parameter"};
    for (const BadCurve& bad : badCurves()) {
        for (Road road : {kProgramChunk, kBank, kCurveParameter}) {
            SCOPED_TRACE(std::string(bad.what) + " by " + roadNames[road]);
            TearDown();
            SetUp();
            ProgramRecord record = oneBand(bad.record);
            if (road == kProgramChunk) {
                op(EFFECT_SET_CHUNK, 1, kProgramChunkSize, &record);
            } else if (road == kBank) {
                std::vector<ProgramRecord> bank(kProgramCount, record);
                op(EFFECT_SET_CHUNK, 0, kBankSize, bank.data());
            } else {
                ProgramRecord flat = oneBand(curve({{0, 0}, {1, 1}}));
                op(EFFECT_SET_CHUNK, 1, kProgramChunkSize, &flat);
                set().setData(kParamCurves, record.chunk.curves, kCurveBlobSize, 0);
            }
            EXPECT_LE(loudestOutput(0.1f), editorLoudest * 1.02f);

            // What is kept and handed out again is the repaired record.
            BandCurveRecord stored[kBandCount];
            ASSERT_TRUE(set().getData(kParamCurves, stored, kCurveBlobSize, 0));
            EXPECT_TRUE(inShape(stored[0]));
            EXPECT_TRUE(inShape(program().chunk.curves[0]));
        }
    }
}

// Every number parameter by every entry: a value outside the range lands on
// the nearest end, a value that is no number changes nothing (a program
// gives the default instead, since it replaces every setting).
TEST_F(InputLimits, ParameterValuesStayInTheirRangeByEveryEntry) {
    const float nan = std::nanf("");
    const float hostile[] = {2.0f, 10.0f, -3.0f, 1e30f, -1e30f, nan, INFINITY, -INFINITY};
    enum Entry { kSetParameter, kText, kProgram };
    const char* entryNames[] = {"set-parameter", "text", "program"};
    for (Entry entry : {kSetParameter, kText, kProgram}) {
        for (uint32_t i = 0; i < kParamCurves; ++i) {
            const ParamRecord& r = set().record(i);
            const bool normalised = i < kHostParamCount;
            for (float v : hostile) {
                SCOPED_TRACE(testing::Message()
                             << entryNames[entry] << ", " << r.name << " = " << v);
                // Far outside every unit range too.
                const bool takesNormalised = normalised && entry != kText;
                const float value = takesNormalised ? v : v * 100.0f;
                // A value in range that differs from the default, to see it kept.
                const float before = r.min + 0.25f * (r.max - r.min);
                set().setValue(i, before);
                if (entry == kSetParameter) {
                    d->setParameter(d, static_cast<int32_t>(i), value);
                } else if (entry == kText) {
                    char text[64];
                    std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
                    op(EFFECT_TEXT_TO_PARAMETER, static_cast<int32_t>(i), 0, text);
                } else {
                    ProgramRecord record = program();
                    if (normalised)
                        record.chunk.normalized[i] = v;
                    else
                        record.chunk.units[i - kHostParamCount] = value;
                    op(EFFECT_SET_CHUNK, 1, kProgramChunkSize, &record);
                }
                const float stored = set().getValue(i);
                ASSERT_TRUE(std::isfinite(stored)) << stored;
                if (!std::isfinite(v)) {
                    EXPECT_EQ(stored, entry == kProgram ? r.defaultValue : before);
                } else {
                    EXPECT_EQ(stored, v > 0.0f ? r.max : r.min) << stored;
                }
                // The chunk a host gets back holds the same.
                const ProgramChunk chunk = program().chunk;
                const float exported =
                    normalised ? chunk.normalized[i] : chunk.units[i - kHostParamCount];
                EXPECT_TRUE(exported >= (normalised ? 0.0f : r.min) &&
                            exported <= (normalised ? 1.0f : r.max))
                    << exported;
            }
        }
    }
}

// The loudest a host can make it: +12 dB out, +12 dB in the band. Gains far
// beyond that (2.0 normalised is +36 dB, 10 is +228 dB) are held there.
TEST_F(InputLimits, AHostCannotRaiseTheGainsBeyondTwelveDecibels) {
    ProgramRecord record = oneBand(curve({{0, 0}, {1, 1}}));
    op(EFFECT_SET_CHUNK, 1, kProgramChunkSize, &record);
    d->setParameter(d, kParamGain, 1.0f);
    d->setParameter(d, kParamBandGain1, 1.0f);
    const float loudest = loudestOutput(0.01f, 20, 5);
    EXPECT_NEAR(loudest, 0.01f * 15.85f, 0.01f);
    for (float v : {2.0f, 10.0f, 1e30f}) {
        SCOPED_TRACE(v);
        d->setParameter(d, kParamGain, v);
        d->setParameter(d, kParamBandGain1, v);
        EXPECT_LE(loudestOutput(0.01f, 20, 5), loudest * 1.0001f);
    }
    d->setParameter(d, kParamGain, std::nanf(""));
    EXPECT_EQ(d->getParameter(d, kParamGain), 1.0f);
    // The meter keeps its "no value" mark.
    d->setParameter(d, kParamPeak, -1.0f);
    EXPECT_EQ(d->getParameter(d, kParamPeak), -1.0f);
}

// Flat settings: the output is the input delayed by the reported latency,
// whatever the block size, down to one frame.
TEST_F(InputLimits, TheSmallestBlocksAreProcessedAndDelayedByTheReportedLatency) {
    for (int32_t announced : {-1, 0, 1}) {
        SCOPED_TRACE(announced);
        TearDown();
        SetUp();
        op(EFFECT_SET_BLOCK_SIZE, 0, announced);
        op(EFFECT_SUSPEND_RESUME, 0, 1);
        std::vector<float> history;
        float in0 = 0.0f, in1 = 0.0f, out0 = 0.0f, out1 = 0.0f;
        float* in[2] = {&in0, &in1};
        float* out[2] = {&out0, &out1};
        double worst = 0.0;
        for (int n = 0; n < 3000; ++n) {
            in0 = in1 = 0.3f * std::sin(0.05f * static_cast<float>(n));
            history.push_back(in0);
            d->processOverwrite(d, in, out, 1);
            ASSERT_EQ(d->latency, 2 * 91) << "no look-ahead of the crossovers at one frame";
            const long source = n - d->latency;
            const float expected = source >= 0 ? history[static_cast<std::size_t>(source)] : 0.0f;
            worst = std::max(worst, std::fabs(static_cast<double>(out0 - expected)));
            ASSERT_EQ(out0, out1);
        }
        EXPECT_EQ(effect()->getBlockSize(), 1);
        EXPECT_LT(worst, 1e-4);
    }
}

// Without an engine the effect leaves the outputs alone, so it has no
// latency to report; a usable rate brings both back.
TEST_F(InputLimits, ARefusedSampleRateReportsNoLatency) {
    for (float rate : {0.0f, -44100.0f, std::nanf(""), INFINITY, -INFINITY, 1e9f, 1e30f}) {
        SCOPED_TRACE(rate);
        op(EFFECT_SET_SAMPLE_RATE, 0, 0, nullptr, 48000.0f);
        ASSERT_EQ(d->latency, 2246);
        op(EFFECT_SET_SAMPLE_RATE, 0, 0, nullptr, rate);
        EXPECT_FALSE(effect()->engineReady());
        EXPECT_EQ(d->latency, 0);
        float in[2] = {0.5f, 0.5f}, out[2] = {0.75f, 0.75f};
        float* ins[2] = {&in[0], &in[1]};
        float* outs[2] = {&out[0], &out[1]};
        d->processOverwrite(d, ins, outs, 1);
        EXPECT_EQ(out[0], 0.75f);
    }
    op(EFFECT_SET_SAMPLE_RATE, 0, 0, nullptr, 44100.0f);
    EXPECT_EQ(d->latency, 2230);
}

}  // namespace
