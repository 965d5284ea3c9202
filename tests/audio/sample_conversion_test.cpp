/*
 * Checks the conversion between packed little-endian PCM bytes and one float array per channel, in
 * both directions. Reading is compared with fixed values and then with itself, one mono sample at
 * a time. Writing is compared with floatToPcm16 for 16 bits and with a formula built in the test
 * for 24 bits. The last test joins both directions and sends codes through pcmToFloat and back
 * through floatToPcm. Random input comes from generators with fixed seeds, so a failing case comes
 * back on the next run.
 */
#include "audio/sample_conversion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <vector>

namespace {

using audio::floatToPcm;
using audio::floatToPcm16;
using audio::pcmToFloat;

// The bytes are in file order, lowest first, so {0x00, 0x80} is the 16-bit code 0x8000.
struct PcmCase {
    int bits;
    std::vector<std::uint8_t> bytes;  // one mono sample
    float expected;
};

TEST(PcmToFloat, ScalesByTheLargestPositiveValueWithoutClamping) {
    // 8-bit codes are unsigned around 128: 0x00 gives -128 / 127 = -1.007874. Odd widths use the
    // whole bytes that hold them, so 4 bits read like 8 and 12 like 16. The most negative code
    // falls just below -1 and stays there, as in -32768 / 32767 = -1.0000305. At 32 bits the
    // factor is 1 / 2^31 as a float, which makes the lowest code exactly -1.
    const PcmCase cases[] = {
        {8, {0x00}, -1.007874f},
        {8, {0x80}, 0.0f},
        {8, {0xFF}, 1.0f},
        {4, {0x00}, -1.007874f},
        {16, {0x00, 0x80}, -1.0000305f},
        {16, {0xFF, 0x7F}, 1.0f},
        {16, {0x00, 0x00}, 0.0f},
        {12, {0xFF, 0x7F}, 1.0f},
        {24, {0xFF, 0xFF, 0x7F}, 1.0f},
        {24, {0x00, 0x00, 0x80}, -1.0000001f},
        {24, {0x01, 0x00, 0x00}, 1.1920930e-7f},
        {32, {0x00, 0x00, 0x00, 0x80}, -1.0f},
        {32, {0x00, 0x00, 0x00, 0x40}, 0.5f},
    };
    for (const PcmCase& c : cases) {
        // 99 is none of the expected values, so an output that was never written fails the
        // comparison.
        float value = 99.0f;
        float* out[] = {&value};
        pcmToFloat(c.bytes.data(), c.bits, 1, out, 0, 1);
        // The expected values are rounded decimals, so the comparison allows a few units in the
        // last place.
        EXPECT_FLOAT_EQ(value, c.expected) << c.bits << " bits";
    }
}

TEST(PcmToFloat, UsesTheSinglePrecisionFactors) {
    // Products with the stored factor, not divisions: 1/32767 as a float.
    const std::uint8_t bytes[] = {0x01, 0x00};
    float value = 0;
    float* out[] = {&value};
    pcmToFloat(bytes, 16, 1, out, 0, 1);
    // Compared exactly this time: code 1 times the factor must be the factor itself.
    EXPECT_EQ(value, 1.0f * (1.0f / 32767.0f));
}

TEST(PcmToFloat, WiderThan32BitsWritesNothing) {
    // Five bytes make one whole 40-bit sample, so the input is complete and only its width stops
    // the conversion.
    const std::uint8_t bytes[5] = {1, 2, 3, 4, 5};
    float value = 42.0f;
    float* out[] = {&value};
    pcmToFloat(bytes, 40, 1, out, 0, 1);
    EXPECT_EQ(value, 42.0f);
}

// Interleaving: channel k of frame i sits k samples into the frame; output
// starts at index first and nothing outside first .. first + frames - 1 is touched.
TEST(PcmToFloat, DeinterleavesEveryWidthAndChannelCountIntoTheRequestedRange) {
    std::mt19937 random(7);
    for (int bits : {8, 16, 24, 32}) {
        for (int channels : {1, 2, 3}) {
            const int width = bits / 8, frames = 37, first = 5;
            std::vector<std::uint8_t> raw(std::size_t(frames * channels * width));
            for (auto& b : raw) b = std::uint8_t(random());
            // Of the 10 spare slots 5 lie before the range and 5 after it. -7 is far outside what
            // a conversion can give, so a stray write shows.
            std::vector<std::vector<float>> out(channels, std::vector<float>(frames + 10, -7.0f));
            std::vector<float*> ptrs;
            for (auto& c : out) ptrs.push_back(c.data());
            pcmToFloat(raw.data(), bits, channels, ptrs.data(), first, frames);
            for (int k = 0; k < channels; ++k) {
                for (int i = 0; i < frames + 10; ++i) {
                    if (i < first || i >= first + frames) {
                        EXPECT_EQ(out[k][i], -7.0f);
                        continue;
                    }
                    const float got = out[k][i];
                    float single = 0;
                    float* one[] = {&single};
                    // The same sample converted alone as mono is the reference. For 24 bits, 2
                    // channels, k = 1 and i = 7 it starts at byte ((7 - 5) * 2 + 1) * 3 = 15.
                    pcmToFloat(&raw[std::size_t(((i - first) * channels + k) * width)], bits, 1,
                               one, 0, 1);
                    ASSERT_EQ(got, single)
                        << bits << " bits, " << channels << " channels, channel " << k;
                }
            }
        }
    }
}

TEST(FloatToPcm16, RoundsHalfToEvenAndFloorsAtMinus32767) {
    // 0.5 * 32767 is 16383.5, which goes to the even 16384. -1.0000305 scales to about -32768 and
    // is held at -32767, so the code 0x8000 is not produced.
    const struct {
        float in;
        int out;
    } cases[] = {{1.0f, 32767},   {1.5f, 32767}, {-1.0f, -32767},
                 {-2.0f, -32767}, {0.5f, 16384}, {0.0000152f, 0},
                 {-0.5f, -16384}, {0.0f, 0},     {-1.0000305f, -32767}};
    for (const auto& c : cases) EXPECT_EQ(floatToPcm16(c.in), c.out) << c.in;
    // Halfway cases both ways: 1.5/32767 and 2.5/32767 land on 2.
    EXPECT_EQ(floatToPcm16(1.5f / 32767.0f), 2);
    EXPECT_EQ(floatToPcm16(2.5f / 32767.0f), 2);
}

TEST(FloatToPcm, InterleavesFramesChannelAfterChannel) {
    // Reading starts at index 1, so the leading 9s must not appear; they would clip to 0x7FFF. The
    // result is left 0x7FFF, right 0x4000, then left 0x8001, right 0, each with its low byte
    // first.
    float left[] = {9, 1.0f, -1.0f}, right[] = {9, 0.5f, 0.0f};
    const float* in[] = {left, right};
    std::uint8_t target[8] = {};
    floatToPcm(in, 2, 1, target, 2);
    const std::uint8_t expected[8] = {0xFF, 0x7F, 0x00, 0x40, 0x01, 0x80, 0x00, 0x00};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(target[i], expected[i]) << i;
}

// The 16- and 24-bit stores give, for every frame count, channel count and
// start, the codes of one sample at a time: rounding halfway to even, the
// clip at both ends, NaN and infinities, and the frames the vector loops
// leave over. Nothing is written beyond the frames asked for.
TEST(FloatToPcm, EveryFrameGetsTheCodeOfItsOwnSample) {
    auto expectedCode = [](float x, int bits) -> std::int64_t {
        if (bits == 16) return floatToPcm16(x);
        // A float has 24 significant bits and the factor 23, so the product is exact in a double
        // and a halfway case is still seen as halfway.
        const double v = double(x) * 8388607.0;
        if (v > 8388607.0) return 8388607;
        if (v < -8388607.0) return -8388607;
        // NaN fails both comparisons above and must be caught here, because converting it to an
        // integer is undefined.
        if (std::isnan(v)) return 0;
        // nearbyint follows the current rounding mode, which by default is to nearest with ties to
        // even.
        return std::int64_t(std::nearbyint(v));
    };
    std::mt19937 random(11);
    // The range goes beyond 1 on both sides, so some random samples need clipping too.
    std::uniform_real_distribution<float> level(-1.2f, 1.2f);
    std::vector<float> pool;
    // 3e38 is finite, but its product with the scale overflows a float to infinity.
    const float special[] = {0.0f,
                             -0.0f,
                             1.0f,
                             -1.0f,
                             1.5f / 32767.0f,
                             2.5f / 32767.0f,
                             -2.5f / 32767.0f,
                             0.5f / 8388607.0f,
                             1.5f / 8388607.0f,
                             std::nanf(""),
                             INFINITY,
                             -INFINITY,
                             3e38f,
                             -1.0000305f};
    for (float x : special) pool.push_back(x);
    while (pool.size() < 64) pool.push_back(level(random));
    for (int bits : {16, 24}) {
        const int width = bits / 8;
        for (int channels : {1, 2, 3}) {
            // The counts lie below, on and just above multiples of 4 and 8, so that whole blocks
            // and leftovers both occur.
            for (int frames : {1, 3, 4, 5, 7, 8, 9, 17, 40}) {
                // Start offsets 0, 1 and 2 also shift the alignment of the input: 9 frames start
                // at 0, 4 at 1 and 5 at 2.
                const int first = frames % 3;
                std::vector<std::vector<float>> data(static_cast<std::size_t>(channels));
                std::vector<const float*> in;
                for (int c = 0; c < channels; ++c) {
                    auto& d = data[static_cast<std::size_t>(c)];
                    // 7 has no common factor with the pool size of 64, so frames meet no pool
                    // entry twice within a channel. The 13 gives the channels different entries in
                    // the same frame, which makes swapped channels visible.
                    for (int i = 0; i < first + frames; ++i)
                        d.push_back(pool[std::size_t(i * 7 + c * 13 + frames) % pool.size()]);
                    in.push_back(d.data());
                }
                const std::size_t bytes = std::size_t(frames * channels * width);
                // Four guard bytes follow the output; they must still hold 0xA5 afterwards.
                std::vector<std::uint8_t> target(bytes + 4, 0xA5);
                floatToPcm(in.data(), channels, first, target.data(), frames, bits);
                for (int i = 0; i < frames; ++i) {
                    for (int c = 0; c < channels; ++c) {
                        const std::size_t at = std::size_t((i * channels + c) * width);
                        std::uint32_t u = 0;
                        for (int b = 0; b < width; ++b)
                            u |= std::uint32_t(target[at + std::size_t(b)]) << (8 * b);
                        // Shifting up and back down extends the sign: the 24-bit code 0x800001
                        // becomes 0x80000100 and then -8388607.
                        const std::int64_t got =
                            std::int64_t(std::int32_t(u << (32 - bits)) >> (32 - bits));
                        const float x = data[std::size_t(c)][std::size_t(first + i)];
                        ASSERT_EQ(got, expectedCode(x, bits))
                            << bits << " bits, " << channels << " ch, " << frames
                            << " frames, frame " << i << " channel " << c << ", sample " << x;
                    }
                }
                for (std::size_t b = bytes; b < target.size(); ++b)
                    ASSERT_EQ(target[b], 0xA5) << bits << " bits, " << channels << " ch, " << frames
                                               << " frames: byte " << b << " past the end";
            }
        }
    }
}

// What a file reads as, written back at the same width, is the same file,
// apart from the most negative code, which comes back one step up. A float
// holds 24 bits, so 32-bit codes come back within 2^8 of where they were.
TEST(FloatToPcm, ReadingAndWritingBackReproducesEveryCode) {
    for (int bits : {8, 16, 24, 32}) {
        const int width = bits / 8;
        std::vector<std::uint8_t> raw;
        std::mt19937 random(3);
        auto push = [&](std::uint64_t code) {
            for (int b = 0; b < width; ++b) raw.push_back(std::uint8_t(code >> (8 * b)));
        };
        // Needs 64 bits, as 2^32 does not fit in 32.
        const std::uint64_t span = std::uint64_t(1) << bits;
        // This covers all codes of 8 and 16 bits. For 24 and 32 bits it covers the first 65536,
        // and the random codes below reach the rest of the range.
        for (std::uint64_t code = 0; code < std::min<std::uint64_t>(span, 65536); ++code)
            push(code);
        for (int i = 0; i < 20000; ++i) push(std::uint64_t(random()) % span);
        const int frames = int(raw.size()) / width;
        std::vector<float> values(static_cast<std::size_t>(frames));
        float* out[] = {values.data()};
        pcmToFloat(raw.data(), bits, 1, out, 0, frames);
        std::vector<std::uint8_t> back(raw.size());
        const float* in[] = {values.data()};
        floatToPcm(in, 1, 0, back.data(), frames, bits);
        const std::int64_t mostNegative = -(std::int64_t(1) << (bits - 1));
        for (int i = 0; i < frames; ++i) {
            auto decode = [&](const std::vector<std::uint8_t>& v) {
                std::uint64_t u = 0;
                for (int b = 0; b < width; ++b)
                    u |= std::uint64_t(v[std::size_t(i * width + b)]) << (8 * b);
                // 8-bit codes are unsigned, so byte 0 stands for -128 and byte 128 for zero.
                if (bits == 8) return std::int64_t(u) - 128;
                return std::int64_t(u << (64 - bits)) >> (64 - bits);
            };
            const std::int64_t original = decode(raw), written = decode(back);
            // At 16 bits, -32768 reads as -1.0000305 and is clipped to -32767 on the way back.
            const std::int64_t expected = original == mostNegative ? original + 1 : original;
            // Between 2^30 and 2^31 neighbouring floats are 128 apart, so large 32-bit codes
            // cannot come back exactly.
            if (bits == 32)
                ASSERT_LE(std::abs(written - expected), 256) << "frame " << i;
            else
                ASSERT_EQ(written, expected) << bits << " bits, frame " << i;
        }
    }
}

}  // namespace
