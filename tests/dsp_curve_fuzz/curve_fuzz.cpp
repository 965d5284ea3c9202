// One input: a point count, 32 x and 32 y coordinates (a band record as a
// program chunk carries it), then samples. The record goes through both
// table forms and their lookups, the gain table through a band compressor in
// both modes, fast and plain, with the samples as its band. Nothing may
// crash, read outside a buffer or hit undefined behaviour, and the fast
// forms must give the plain forms' samples.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "dsp/band_compressor.h"
#include "dsp/curve_table.h"

namespace {

bool sameOrBothNan(float a, float b) {
    return (a != a && b != b) || std::memcmp(&a, &b, sizeof(float)) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    constexpr std::size_t kRecord = 4 + 32 * 4 + 32 * 4;
    if (size < kRecord) {
        return 0;
    }
    std::int32_t count = 0;
    float x[32];
    float y[32];
    std::memcpy(&count, data, 4);
    std::memcpy(x, data + 4, sizeof(x));
    std::memcpy(y, data + 4 + sizeof(x), sizeof(y));

    dsp::CCurveTable gain(1e-6f, 1.0f, 1e-6f, 1.0f, dsp::CCurveTable::kGainForm, 256);
    dsp::CCurveTable level(1e-6f, 1.0f, 1e-6f, 1.0f, 0, 256);
    gain.build(x, y, count);
    level.build(y, x, count);  // the display's use: axes exchanged

    // Samples: the rest of the input, at most two channels of 700 frames.
    std::vector<float> samples((size - kRecord) / 4);
    if (!samples.empty()) {
        std::memcpy(samples.data(), data + kRecord, samples.size() * 4);
    }
    for (float amplitude : samples) {
        float outX = 0.0f, outY = 0.0f;
        gain.evaluate(amplitude, &outX, &outY);
        level.evaluate(amplitude, &outX, &outY);
    }
    const int frames = static_cast<int>(std::min<std::size_t>(samples.size() / 2, 700));
    for (std::int16_t mode : {dsp::CBandCompressor::kClassic, dsp::CBandCompressor::kComplex}) {
        dsp::CBandCompressor fast(44100.0f, 2);
        dsp::CBandCompressor plain(44100.0f, 2);
        for (auto* c : {&fast, &plain}) {
            c->setMode(mode);
            c->setCurve(gain.values());
        }
        std::vector<float> a(samples.begin(), samples.begin() + 2 * frames);
        std::vector<float> b = a;
        float* fastBand[2] = {a.data(), a.data() + frames};
        float* plainBand[2] = {b.data(), b.data() + frames};
        // Twice, so the second block meets the state the first one left.
        for (int round = 0; round < 2; ++round) {
            fast.process(fastBand, frames);
            plain.processReference(plainBand, frames);
            for (std::size_t i = 0; i < a.size(); ++i) {
                if (!sameOrBothNan(a[i], b[i])) {
                    __builtin_trap();
                }
            }
        }
    }
    return 0;
}
