// The parameter set: definitions, normalised writes, change bits, counters,
// the curve blob.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>

#include "effect/param_set.h"
#include "effect/program_chunk.h"

namespace {

// Pins down the parameter set with literal indices, ranges and sizes, so a renumbered or resized
// parameter fails here. A write through setValue, setNormalized or setData raises the change bit
// of a tracked parameter; takeValue and takeData return the contents and lower it. Index 15 is the
// curve blob of five 260-byte records, and index 16 is the meter, which stays outside change
// tracking. The last two tests run a writer thread against a taking one to check that no write is
// lost and no blob is mixed.
TEST(ParamSet, DefinesTheSeventeenParameters) {
    CParamSet set;
    struct Row {
        uint32_t index;
        const char* name;
        const char* label;
        float value, min, max, step;
    };
    const Row rows[] = {
        {0, "Gain", "dB", 0, -12, 12, 0.1f},
        {1, "Solo", "On/Off", 0, 0, 1, 1},
        {2, "BandGain1", "dB", 0, -12, 12, 0.1f},
        {6, "BandGain5", "dB", 0, -12, 12, 0.1f},
        {7, "ActBand", "#", 1, 0, 4, 1},
        {8, "Bands", "#", 3, 1, 5, 1},
        {9, "Border1", "", 8, 4, 16, 0.1f},
        {10, "Border2", "", 11, 4, 16, 0.1f},
        {11, "Border3", "", 15, 4, 16, 0.1f},
        {12, "Border4", "", 16, 4, 16, 0.1f},
        {13, "Type", "", 1, 0, 1, 1},
        {14, "Limiter", "On/Off", 0, 0, 1, 1},
        {15, "", "", 0, 0, 1, 0},
        {16, "Peak", "", 0, 0, 1, 0.01f},
    };
    EXPECT_EQ(set.count(), 17u);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.index);
        const ParamRecord& r = set.record(row.index);
        EXPECT_STREQ(r.name, row.name);
        EXPECT_STREQ(r.label, row.label);
        EXPECT_EQ(set.getValue(row.index), row.value);
        EXPECT_EQ(r.defaultValue, row.value);
        EXPECT_EQ(r.min, row.min);
        EXPECT_EQ(r.max, row.max);
        EXPECT_EQ(r.step, row.step);
        EXPECT_EQ(r.size, row.index == 15 ? 1300 : 4);
    }
    // Steps are the range divided by the step: 24 / 0.1 = 240. The blob's step of 0 gives 0 steps,
    // which leaves its value continuous.
    EXPECT_EQ(set.record(0).steps, 240.0f);
    EXPECT_EQ(set.record(1).invRange, 1.0f);
    EXPECT_EQ(set.record(15).steps, 0.0f);
    EXPECT_TRUE(set.isData(15));
    EXPECT_FALSE(set.isData(14));
}

TEST(ParamSet, FreshSetHasEveryTrackedParameterChanged) {
    CParamSet set;
    // Bits 0 to 15 are set, so a first reader picks up every tracked default without anyone having
    // written it.
    EXPECT_EQ(set.changeMask(), 0xFFFFu);
    EXPECT_EQ(set.trackMask(), 0xFFFFu);
    EXPECT_EQ(set.isChanged(16), 0u);
    EXPECT_EQ(set.peakTaken(), 1);
    EXPECT_EQ(set.readerCount(), 0);
    EXPECT_EQ(set.suspendCount(), 0);
}

TEST(ParamSet, NormalisedWritesRoundToTheStep) {
    struct Case {
        uint32_t index;
        float normalized;
        float expected;
    };
    // Half a step is added before the floor: 0.52 * 240 + 0.5 = 125.3, so 125 steps of 0.1 above
    // -12 give 0.5.
    const Case cases[] = {
        {0, 0.5f, 0.0f},                                         // middle of the gain range
        {0, 0.52f, 0.5f},                                        // 125.3 steps, floor 125
        {0, 0.75f, 6.0f},                                        // exactly, not 6.0000005
        {0, 0.0f, -12.0f}, {0, 1.0f, 12.0f},   {8, 0.6f, 3.0f},  // 2.9 steps, floor 2
        {8, 1.0f, 5.0f},   {15, 0.37f, 0.37f},                   // continuous: not quantised
        {0, 2.0f, 36.0f},                                        // not clamped
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.index << " <- " << c.normalized);
        CParamSet set;
        set.setNormalized(c.index, c.normalized);
        EXPECT_FLOAT_EQ(set.getValue(c.index), c.expected);
    }
    CParamSet set;
    set.setNormalized(0, 0.75f);
    EXPECT_EQ(set.getValue(0), 6.0f);
    set.setValue(10, 10.0f);
    // Border2 runs from 4 to 16, so 10 lies (10 - 4) / 12 = 0.5 of the way.
    EXPECT_EQ(set.getNormalized(10), 0.5f);
}

TEST(ParamSet, ChangeBitsFollowWritesAndTakes) {
    CParamSet set;
    // A fresh set starts with the bit raised; taking the value lowers it, so the next write is
    // what raises it.
    set.takeValue(3);
    EXPECT_EQ(set.isChanged(3), 0u);
    set.setValue(3, 6.0f);
    EXPECT_NE(set.isChanged(3), 0u);
    EXPECT_EQ(set.takeValue(3), 6.0f);
    EXPECT_EQ(set.isChanged(3), 0u);
    set.setValue(3, 6.0f);  // same value still counts as a change
    EXPECT_NE(set.isChanged(3), 0u);

    const uint32_t before = set.changeMask();
    set.setValue(16, -1.0f);  // the meter is never a change
    EXPECT_EQ(set.changeMask(), before);
    // The meter's range starts at 0, yet -1 is stored as given: direct writes are not clamped
    // here.
    EXPECT_EQ(set.getValue(16), -1.0f);
}

TEST(ParamSet, OutOfRangeIndicesDoNothing) {
    CParamSet set;
    const uint32_t before = set.changeMask();
    // 17 is the first index past the end and 31 still names a bit of the 32-bit mask. The larger
    // two would be undefined as shift counts, so the range check has to come before any shift.
    for (uint32_t index : {17u, 31u, 1000u, 0xFFFFFFFFu}) {
        set.setValue(index, 5.0f);
        set.setNormalized(index, 0.5f);
        set.setData(index, "x", 1, 0);
        EXPECT_EQ(set.getValue(index), 0.0f);
        EXPECT_EQ(set.takeValue(index), 0.0f);
        EXPECT_EQ(set.getNormalized(index), 0.0f);
        EXPECT_EQ(set.isChanged(index), 0u);
    }
    EXPECT_EQ(set.changeMask(), before);
}

TEST(ParamSet, CurvesStartFlatAndPartialWritesReplaceOneBand) {
    CParamSet set;
    BandCurveRecord bands[5];
    ASSERT_TRUE(set.getData(15, bands, 1300, 0));
    for (const BandCurveRecord& b : bands) {
        EXPECT_EQ(b.count, 2);
        EXPECT_EQ(b.x[0], 0.0f);
        EXPECT_EQ(b.y[0], 0.0f);
        EXPECT_EQ(b.x[1], 1.0f);
        EXPECT_EQ(b.y[1], 1.0f);
    }

    set.takeData(15, bands, 1300, 0);
    EXPECT_EQ(set.isChanged(15), 0u);
    BandCurveRecord third{};
    third.count = 3;
    third.x[1] = 0.25f;
    third.y[1] = 0.75f;
    third.x[2] = third.y[2] = 1.0f;
    // Offset 520 is two records of 260 bytes, so this replaces the third band only. The zeroed
    // first point makes the curve (0, 0), (0.25, 0.75), (1, 1).
    set.setData(15, &third, 260, 520);
    EXPECT_NE(set.isChanged(15), 0u);

    BandCurveRecord taken[5];
    ASSERT_TRUE(set.takeData(15, taken, 1300, 0));
    EXPECT_EQ(set.isChanged(15), 0u);
    EXPECT_EQ(taken[2].count, 3);
    EXPECT_EQ(taken[2].x[1], 0.25f);
    EXPECT_EQ(taken[1].count, 2);
    EXPECT_EQ(taken[3].count, 2);
}

TEST(ParamSet, DataRequestsOutsideTheBlobAreRefused) {
    CParamSet set;
    // A take of zero bytes lowers the change bit without needing a buffer, so a raised bit below
    // can only come from a refused write.
    set.takeData(15, nullptr, 0, 0);
    char buffer[1400] = {};
    struct Range {
        int32_t size, offset;
    };
    // One byte too many, a start exactly at the end, a negative size and a negative offset. In the
    // last range size plus offset overflows 32 bits, so a bounds check that simply adds them could
    // wrap and let it through.
    for (Range r : {Range{1301, 0}, Range{1, 1300}, Range{-1, 0}, Range{10, -4},
                    Range{0x7FFFFFFF, 0x7FFFFFFF}}) {
        SCOPED_TRACE(testing::Message() << r.size << "@" << r.offset);
        set.setData(15, buffer, r.size, r.offset);
        EXPECT_EQ(set.isChanged(15), 0u);
        EXPECT_FALSE(set.getData(15, buffer, r.size, r.offset));
    }
    EXPECT_FALSE(set.getData(3, buffer, 4, 0));  // numbers have no data
}

TEST(ParamSet, CountersStopAtZero) {
    CParamSet set;
    set.lowerSuspend();
    EXPECT_EQ(set.suspendCount(), 0);
    set.raiseSuspend();
    set.raiseSuspend();
    set.lowerSuspend();
    EXPECT_EQ(set.suspendCount(), 1);
    set.lowerReaders();
    EXPECT_EQ(set.readerCount(), 0);
}

// A write landing while the audio side takes the value must not be lost.
TEST(ParamSet, ConcurrentWritesAreNeverLost) {
    CParamSet set;
    set.takeValue(4);
    std::atomic<bool> done{false};
    std::thread writer([&] {
        // Whole numbers up to 20000 are exact in a float, so the final comparison needs no
        // tolerance.
        for (int i = 1; i <= 20000; ++i) set.setValue(4, static_cast<float>(i));
        done = true;
    });
    float last = 0.0f;
    while (!done.load()) {
        // The reader may skip values in between; what counts is that the bit is raised again
        // whenever a newer value waits.
        if (set.isChanged(4)) last = set.takeValue(4);
    }
    writer.join();
    // The last write may land after the loop's final look at the bit, so one more check follows
    // once the writer has ended.
    if (set.isChanged(4)) last = set.takeValue(4);
    EXPECT_EQ(last, 20000.0f);
}

// The audio side never sees a blob that mixes two writes. Every write is a
// set of curves in shape (so the repair keeps it as it is) that carries its
// own number in every inner point.
TEST(ParamSet, CurveCopiesAreNeverTorn) {
    CParamSet set;
    BandCurveRecord seen[5];
    set.takeData(15, seen, 1300, 0);  // the flat start-up curves
    // Dividing by a power of two keeps every mark exact and distinct, and the largest, 4999 /
    // 8192, stays below 1, so the x values remain in order.
    const auto mark = [](int i) { return static_cast<float>(i) / 8192.0f; };
    std::atomic<bool> done{false};
    std::thread writer([&] {
        BandCurveRecord bands[5];
        for (int i = 0; i < 5000; ++i) {
            for (BandCurveRecord& b : bands) {
                for (int p = 0; p < 32; ++p) b.x[p] = b.y[p] = mark(i);
                b.x[0] = 0.0f;
                b.x[31] = 1.0f;
                b.count = 32;
            }
            set.setData(15, bands, 1300, 0);
        }
        done = true;
    });
    int torn = 0;
    while (!done.load()) {
        // The start-up curves were taken above, so a raised bit means a marked blob is there and
        // flat curves are not counted as torn.
        if (!set.isChanged(15)) continue;
        set.takeData(15, seen, 1300, 0);
        const float first = seen[0].y[0];
        for (const BandCurveRecord& b : seen) {
            for (int p = 0; p < 32; ++p) torn += b.y[p] != first;
            // Points 0 and 31 are skipped because their x is pinned to 0 and 1; y carries the mark
            // in all 32.
            for (int p = 1; p < 31; ++p) torn += b.x[p] != first;
            torn += b.count != 32;
        }
    }
    writer.join();
    // Taken without asking for the bit: if the loop already had the last write, this returns the
    // same contents again.
    set.takeData(15, seen, 1300, 0);
    EXPECT_EQ(torn, 0);
    EXPECT_EQ(seen[4].y[0], mark(4999));
}

}  // namespace
