/*
 * Checks the clipper in three ways: expected output values, properties of the curve as a whole,
 * and agreement between the fast loop and the reference loop. The first two send single samples
 * through clipOne, so they run process() on blocks of one frame. The third runs whole blocks
 * through process(), processReference() and process() in place, and compares the results frame by
 * frame.
 */
#include "dsp/soft_clip.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "tests/support/guarded_buffer.h"

using dsp::CSoftClip;
using dsp_test::GuardedBuffer;
using dsp_test::sameBits;

namespace {

float clipOne(const CSoftClip& clip, float x) {
    const float* in[1] = {&x};
    float y = 0.0f;
    float* out[1] = {&y};
    clip.process(in, out, 1);
    return y;
}

TEST(SoftClip, CurveValues) {
    const CSoftClip clip(1);
    struct Case {
        float x;
        float y;
    };
    // Up to 0.5985 the output is 0.85142 times the input, so 0.5 gives 0.42571. After its peak
    // near 1.4623 the curve dips slightly and stays at 0.99873 from 1.4962 on, hence the same
    // value in the last three rows.
    const Case cases[] = {
        {0.1f, 0.085142f},                                              // linear part: -1.40 dB
        {0.5f, 0.42571f},    {0.5985f, 0.50957f},                       // end of the linear part
        {1.0f, 0.82680f},    {1.2f, 0.93892f},    {1.4623f, 0.99987f},  // the curve's maximum
        {1.4962f, 0.99873f}, {2.0f, 0.99873f},    {100.0f, 0.99873f},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(clipOne(clip, c.x), c.y, 2e-5f) << "x = " << c.x;
        EXPECT_NEAR(clipOne(clip, -c.x), -c.y, 2e-5f) << "x = " << -c.x;
    }
    EXPECT_EQ(clipOne(clip, 0.0f), 0.0f);
}

TEST(SoftClip, NeverLeavesFullScaleAndStaysMonotonicUpToItsMaximum) {
    const CSoftClip clip(1);
    float previous = 0.0f;
    for (float x = 0.0f; x < 4.0f; x += 0.001f) {
        const float y = clipOne(clip, x);
        ASSERT_LE(std::fabs(y), 1.0f) << x;
        ASSERT_EQ(clipOne(clip, -x), -y) << x;  // odd symmetry
        // Rising output is required only below 1.46. Past the peak the curve falls from 0.99987 to
        // 0.99873, so a correct clipper would fail this check there.
        if (x < 1.46f) {
            ASSERT_GE(y, previous) << x;
        }
        previous = y;
    }
    // Infinite input must land on the same plateau as 2.0 or 100.0, with its sign kept.
    const float inf = std::numeric_limits<float>::infinity();
    EXPECT_NEAR(clipOne(clip, inf), 0.99873f, 1e-5f);
    EXPECT_NEAR(clipOne(clip, -inf), -0.99873f, 1e-5f);
}

// The vectorised loop against the plain per-sample form: every sample the
// same bits, nothing written outside the block, separate and in place, over
// odd sizes and several channels. Specials included: NaN becomes silence.
TEST(SoftClip, FastMatchesReference) {
    std::mt19937 random(7);
    std::uniform_real_distribution<float> level(-3.0f, 3.0f);
    const float specials[] = {0.0f,
                              -0.0f,
                              std::numeric_limits<float>::quiet_NaN(),
                              std::numeric_limits<float>::infinity(),
                              -1.4961899518966675f,
                              0.5985f,
                              1e-30f,
                              -1e-30f};
    for (int channels : {1, 2, 3}) {
        const CSoftClip clip(channels);
        for (int frames : {0, 1, 3, 7, 16, 61, 255, 1764}) {
            std::vector<GuardedBuffer> input, fast, reference;
            for (int c = 0; c < channels; ++c) {
                input.emplace_back(frames);
                for (int i = 0; i < frames; ++i) {
                    // Frames 4, 9, 14 and so on take the next special value. The eighth comes at
                    // frame 39, so only the blocks of 61 frames and more carry all of them.
                    input.back()[i] = (i % 5 == 4) ? specials[(i / 5) % 8] : level(random);
                }
                fast.emplace_back(frames);
                reference.emplace_back(frames);
            }
            // Pointers are collected only now, because emplace_back can move the buffers while the
            // vectors grow.
            std::vector<const float*> in;
            std::vector<float*> outFast, outReference, inPlace;
            // Copied before any processing, since the in-place run overwrites its input.
            std::vector<GuardedBuffer> inPlaceCopy = input;
            for (int c = 0; c < channels; ++c) {
                in.push_back(input[c].data());
                outFast.push_back(fast[c].data());
                outReference.push_back(reference[c].data());
                inPlace.push_back(inPlaceCopy[c].data());
            }
            clip.process(in.data(), outFast.data(), frames);
            clip.processReference(in.data(), outReference.data(), frames);
            clip.process(inPlace.data(), inPlace.data(), frames);
            for (int c = 0; c < channels; ++c) {
                ASSERT_TRUE(fast[c].guardsIntact());
                ASSERT_TRUE(inPlaceCopy[c].guardsIntact());
                for (int i = 0; i < frames; ++i) {
                    ASSERT_TRUE(sameBits(fast[c][i], reference[c][i]))
                        << "channel " << c << " frame " << i << " in " << input[c][i] << ": "
                        << fast[c][i] << " vs " << reference[c][i];
                    ASSERT_TRUE(sameBits(inPlaceCopy[c][i], reference[c][i]));
                    // Checking the reference is enough: the other two outputs have just been found
                    // equal to it.
                    ASSERT_FALSE(std::isnan(reference[c][i]));
                }
            }
        }
    }
}

}  // namespace
