// Changes made while a steady tone plays, through the effect's descriptor as
// a host (the renderer, the LV2 plugin) drives it, 40 ms blocks at 44.1 kHz:
//
//   - structure changes (programs, mode, band count, borders) leave no gap
//     and no dip;
//   - settings given again change no sample;
//   - gain steps are smooth; a border moved from a boosted band into a cut
//     one never overshoots the boosted level;
//   - a non-finite input sample is silence: the output stays finite and is
//     back at its level within the latency.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "effect/factory_presets.h"
#include "effect/param_info.h"
#include "effect/program_chunk.h"
#include "tools/compressor-render/effect_host.h"

namespace {

constexpr double kRate = 44100.0;
constexpr int kBlock = 1764;
constexpr double kPi = 3.14159265358979323846;

using Change = std::function<void(CEffectHost&)>;

struct Render {
    std::vector<float> left;
    int latency = 0;
};

// `blocks` blocks of a stereo tone; `change` runs between block `at` - 1 and
// block `at`, as a host applies a change between two process calls.
// `input` may alter the tone before it goes in (frame, sample).
Render renderTone(const Change& setup, const Change& change, int at, int blocks,
                  double frequency = 330.0, float amplitude = 0.25f,
                  const std::function<float(long, float)>& input = nullptr) {
    CEffectHost host;
    EXPECT_TRUE(host.isReady());
    if (setup) setup(host);
    Render r;
    r.latency = host.prepare(kRate, kBlock, 2);
    std::vector<float> in(2 * kBlock), out(2 * kBlock);
    float* inputs[2] = {in.data(), in.data() + kBlock};
    float* outputs[2] = {out.data(), out.data() + kBlock};
    for (int b = 0; b < blocks; ++b) {
        if (b == at && change) change(host);
        for (int i = 0; i < kBlock; ++i) {
            const long t = long(b) * kBlock + i;
            float x = amplitude * float(std::sin(2.0 * kPi * frequency * double(t) / kRate));
            if (input) x = input(t, x);
            inputs[0][i] = x;
            inputs[1][i] = x;
        }
        host.process(inputs, outputs, kBlock);
        r.left.insert(r.left.end(), outputs[0], outputs[0] + kBlock);
    }
    return r;
}

double rmsDb(const std::vector<float>& x, std::size_t from, std::size_t count) {
    double sum = 0.0;
    for (std::size_t i = from; i < from + count; ++i) sum += double(x[i]) * x[i];
    return 10.0 * std::log10(sum / double(count) + 1e-30);
}

// A single zero is a zero crossing that happens to be exact; two or more in
// a row on a steady tone are a gap.
std::size_t longestZeroRun(const std::vector<float>& x, std::size_t from) {
    std::size_t best = 0, run = 0;
    for (std::size_t i = from; i < x.size(); ++i) {
        run = x[i] == 0.0f ? run + 1 : 0;
        best = std::max(best, run);
    }
    return best;
}

double quietestWindowDb(const std::vector<float>& x, std::size_t from, std::size_t to) {
    double lowest = 1e9;
    for (std::size_t i = from; i + 256 <= to; i += 64) lowest = std::min(lowest, rmsDb(x, i, 256));
    return lowest;
}

int param(const CEffectHost& host, const char* name) { return host.findParameter(name); }

Change set(const char* name, float value) {
    return [name, value](CEffectHost& h) { h.setParameterValue(param(h, name), value); };
}

Change preset(int n) {
    return [n](CEffectHost& h) { h.loadProgram(factoryPreset(n), kProgramChunkSize); };
}

Change both(Change a, Change b) {
    return [a, b](CEffectHost& h) {
        a(h);
        b(h);
    };
}

// --- structure changes ------------------------------------------------------------

TEST(SeamlessChanges, StructureChangesLeaveNoGapAndNoDip) {
    const struct {
        const char* name;
        Change setup;
        Change change;
    } cases[] = {
        {"preset chunk", nullptr, preset(2)},
        {"FM Radio chunk", set("Bands", 3.0f), preset(3)},
        {"the same chunk again", preset(2), preset(2)},
        {"Type Complex", both(set("Bands", 5.0f), set("Type", 0.0f)), set("Type", 1.0f)},
        {"Type Classic", both(set("Bands", 2.0f), set("Type", 1.0f)), set("Type", 0.0f)},
        {"Bands up", set("Bands", 3.0f), set("Bands", 5.0f)},
        {"Bands down", set("Bands", 5.0f), set("Bands", 2.0f)},
        {"Bands to one", set("Bands", 4.0f), set("Bands", 1.0f)},
        {"program select", preset(4), [](CEffectHost& h) { h.selectProgram(1); }},
        {"a border", set("Bands", 3.0f), set("Border1", 9.5f)},
    };
    const int at = 40, blocks = 56;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Render r = renderTone(c.setup, c.change, at, blocks);
        const std::size_t change = std::size_t(at) * kBlock;
        EXPECT_LE(longestZeroRun(r.left, change), 1u);
        // Steady before the change and at the end; in between never more
        // than a few dB below the quieter of the two.
        const double before = rmsDb(r.left, change - 8192, 8192);
        const double after = rmsDb(r.left, r.left.size() - 8192, 8192);
        EXPECT_GT(quietestWindowDb(r.left, change - 8192, r.left.size()),
                  std::min(before, after) - 3.0)
            << "before " << before << " dB, after " << after << " dB";
    }
}

// Settings given again, as a host that sends every control at every block
// does, leave the sound exactly as it was.
TEST(SeamlessChanges, SettingsGivenAgainChangeNoSample) {
    const Change setup = both(preset(2), set("Solo", 0.0f));
    const Render plain = renderTone(setup, nullptr, 0, 16);
    const struct {
        const char* name;
        Change change;
    } cases[] = {
        {"the same chunk", preset(2)},
        {"the same Gain",
         [](CEffectHost& h) {
             h.setParameterValue(param(h, "Gain"), h.parameterValue(param(h, "Gain")));
         }},
        {"the same Bands",
         [](CEffectHost& h) {
             h.setParameterValue(param(h, "Bands"), h.parameterValue(param(h, "Bands")));
         }},
        {"the same Type",
         [](CEffectHost& h) {
             h.setParameterValue(param(h, "Type"), h.parameterValue(param(h, "Type")));
         }},
        {"Solo off again", set("Solo", 0.0f)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Render again = renderTone(setup, c.change, 6, 16);
        EXPECT_TRUE(again.left == plain.left);
    }
}

// --- gains, solo, soft clip -----------------------------------------------------

// The largest second difference of the output around a change, against the
// largest in the steady sound before or after it (the louder): a step is a
// spike, a smooth move is not.
double secondDifferenceRatio(const Render& r, int at) {
    const std::size_t change = std::size_t(at) * kBlock;
    auto largest = [&](std::size_t from, std::size_t to) {
        double m = 0.0;
        for (std::size_t i = from + 1; i + 1 < to; ++i)
            m = std::max(m, std::fabs(double(r.left[i + 1]) - 2.0 * r.left[i] + r.left[i - 1]));
        return m;
    };
    const double around = largest(change - kBlock, change + 2 * kBlock + std::size_t(r.latency));
    const double steady = std::max(largest(change - 5 * kBlock, change - kBlock),
                                   largest(r.left.size() - 4 * kBlock, r.left.size()));
    return around / steady;
}

TEST(SeamlessChanges, GainStepsOnALowToneAreSmooth) {
    const struct {
        const char* name;
        Change setup;
        Change change;
    } cases[] = {
        {"Gain +6 dB", nullptr, set("Gain", 6.0f)},
        {"Gain -12 dB", set("Gain", 6.0f), set("Gain", -12.0f)},
        {"BandGain1 +6 dB", nullptr, set("BandGain1", 6.0f)},
        {"BandGain2 -6 dB of three", set("Bands", 3.0f), set("BandGain1", -6.0f)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Render r = renderTone(c.setup, c.change, 10, 20, 150.0, 0.2f);
        EXPECT_LT(secondDifferenceRatio(r, 10), 2.0);
    }
}

TEST(SeamlessChanges, SoloAndSoftClipSwitchWithoutAStep) {
    const struct {
        const char* name;
        Change setup;
        Change change;
    } cases[] = {
        // 150 Hz lies in band 1 of two split at 1 kHz: solo on band 2 fades it out.
        {"Solo on the other band", both(set("Bands", 2.0f), set("Border1", 10.0f)),
         both(set("ActBand", 1.0f), set("Solo", 1.0f))},
        {"Limiter on", set("Gain", 6.0f), set("Limiter", 1.0f)},
        {"Limiter off", both(set("Gain", 6.0f), set("Limiter", 1.0f)), set("Limiter", 0.0f)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Render r = renderTone(c.setup, c.change, 10, 20, 150.0, 0.5f);
        // The steady second difference after a solo on the empty band is
        // tiny: compare with the one before the change instead.
        const std::size_t change = std::size_t(10) * kBlock;
        double before = 0.0, around = 0.0;
        for (std::size_t i = change - 4 * kBlock; i < change; ++i)
            before = std::max(before,
                              std::fabs(double(r.left[i + 1]) - 2.0 * r.left[i] + r.left[i - 1]));
        for (std::size_t i = change; i < change + 2 * kBlock + std::size_t(r.latency); ++i)
            around = std::max(around,
                              std::fabs(double(r.left[i + 1]) - 2.0 * r.left[i] + r.left[i - 1]));
        EXPECT_LT(around, 2.0 * before);
    }
}

// The part of a signal's energy above `hertz`, in dB, from a Hann-windowed
// power spectrum (radix-2 transform of a power-of-two length).
double energyAboveDb(std::vector<float> x, double hertz) {
    const std::size_t n = x.size();
    std::vector<double> re(n), im(n, 0.0);
    for (std::size_t i = 0; i < n; ++i)
        re[i] = x[i] * (0.5 - 0.5 * std::cos(2.0 * kPi * double(i) / double(n)));
    for (std::size_t i = 1, j = 0; i < n; ++i) {
        std::size_t bit = n >> 1;
        for (; j & bit; bit >>= 1) j ^= bit;
        j ^= bit;
        if (i < j) std::swap(re[i], re[j]);
    }
    for (std::size_t len = 2; len <= n; len <<= 1) {
        const double a = -2.0 * kPi / double(len);
        for (std::size_t i = 0; i < n; i += len) {
            for (std::size_t k = 0; k < len / 2; ++k) {
                const double wr = std::cos(a * double(k)), wi = std::sin(a * double(k));
                const std::size_t u = i + k, v = i + k + len / 2;
                const double tr = re[v] * wr - im[v] * wi, ti = re[v] * wi + im[v] * wr;
                re[v] = re[u] - tr;
                im[v] = im[u] - ti;
                re[u] += tr;
                im[u] += ti;
            }
        }
    }
    double above = 0.0, total = 0.0;
    for (std::size_t k = 1; k < n / 2; ++k) {
        const double p = re[k] * re[k] + im[k] * im[k];
        total += p;
        if (double(k) * kRate / double(n) > hertz) above += p;
    }
    return 10.0 * std::log10(above / total + 1e-300);
}

// A gain swept in small steps, one every 256 frames (a host with 256-frame
// blocks automating it), on a 500 Hz tone: the steps must not be heard as a
// buzz above the tone.
TEST(SeamlessChanges, ASweptGainLeavesNoZipper) {
    // The 500 Hz tone lies in band 2 of the default three.
    for (const char* name : {"Gain", "BandGain2"}) {
        SCOPED_TRACE(name);
        CEffectHost host;
        const int block = 256;
        const int latency = host.prepare(kRate, block, 2);
        const int gain = param(host, name);
        std::vector<float> in(2 * block), out(2 * block), left;
        float* inputs[2] = {in.data(), in.data() + block};
        float* outputs[2] = {out.data(), out.data() + block};
        for (int b = 0; b < 600; ++b) {
            // -6 dB to +6 dB over the blocks 100 .. 500.
            const double position = std::clamp((b - 100) / 400.0, 0.0, 1.0);
            host.setParameterValue(gain, float(-6.0 + 12.0 * position));
            for (int i = 0; i < block; ++i) {
                const long t = long(b) * block + i;
                inputs[0][i] = inputs[1][i] =
                    0.25f * float(std::sin(2.0 * kPi * 500.0 * double(t) / kRate));
            }
            host.process(inputs, outputs, block);
            left.insert(left.end(), outputs[0], outputs[0] + block);
        }
        // 65536 frames inside the sweep, as heard (after the latency).
        const auto from = left.begin() + long(110 * block + latency);
        const double zipper = energyAboveDb(std::vector<float>(from, from + 65536), 3000.0);
        RecordProperty(std::string(name) + "ZipperDb", std::to_string(zipper));
        std::printf("%s: energy above 3 kHz while it moves: %.1f dB\n", name, zipper);
        EXPECT_LT(zipper, -100.0);
    }
}

// --- borders --------------------------------------------------------------------

TEST(SeamlessChanges, ABorderMovedFromABoostedIntoACutBandNeverOvershoots) {
    // A 600 Hz tone in band 1 (+12 dB); the border goes from 1024 Hz to
    // 256 Hz, putting the tone in band 2 (-12 dB).
    const Change setup = both(both(set("Bands", 2.0f), set("Border1", 10.0f)),
                              both(set("BandGain1", 12.0f), set("BandGain2", -12.0f)));
    const int at = 16;
    const Render r = renderTone(setup, set("Border1", 8.0f), at, 32, 600.0, 0.05f);
    const std::size_t change = std::size_t(at) * kBlock;
    float boosted = 0.0f, later = 0.0f;
    for (std::size_t i = change - 8192; i < change; ++i)
        boosted = std::max(boosted, std::fabs(r.left[i]));
    for (std::size_t i = change; i < r.left.size(); ++i)
        later = std::max(later, std::fabs(r.left[i]));
    EXPECT_LE(later, boosted * 1.001f);
    // And it does arrive in the cut band.
    EXPECT_LT(rmsDb(r.left, r.left.size() - 4096, 4096), rmsDb(r.left, change - 4096, 4096) - 15.0);
}

// --- non-finite input -----------------------------------------------------------

TEST(SeamlessChanges, ANonFiniteInputSampleIsSilence) {
    const float inf = std::numeric_limits<float>::infinity();
    const float values[] = {std::numeric_limits<float>::quiet_NaN(), inf, -inf};
    const struct {
        const char* name;
        Change setup;
    } programs[] = {{"default", nullptr},
                    {"Limiter on", both(set("Gain", 6.0f), set("Limiter", 1.0f))},
                    {"five bands Complex", both(set("Bands", 5.0f), set("Type", 1.0f))}};
    const long bad = 20L * kBlock + 777;
    for (const auto& p : programs) {
        const Render clean = renderTone(p.setup, nullptr, 0, 32);
        for (float v : values) {
            SCOPED_TRACE(std::string(p.name) + ", " + std::to_string(v));
            const Render r = renderTone(p.setup, nullptr, 0, 32, 330.0, 0.25f,
                                        [&](long t, float x) { return t == bad ? v : x; });
            EXPECT_TRUE(std::all_of(r.left.begin(), r.left.end(),
                                    [](float x) { return std::isfinite(x); }));
            // Within the latency after the sample the level is the clean one.
            const std::size_t back = std::size_t(bad + 2 * r.latency);
            for (std::size_t at = back; at + 1024 <= r.left.size(); at += 1024)
                EXPECT_NEAR(rmsDb(r.left, at, 1024), rmsDb(clean.left, at, 1024), 0.5) << at;
        }
    }
}

}  // namespace
