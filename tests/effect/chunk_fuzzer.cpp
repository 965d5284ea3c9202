// Untrusted input to the effect: program and bank chunks of any size and
// content, parameter texts and values, program names. Each run must end with
// output that is finite and no louder than settings in range allow, and with
// terminated names, without a sanitizer report.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "effect/effect_descriptor.h"
#include "effect/program_chunk.h"

namespace {

constexpr int kFrames = 64;
// Past the effect's latency (310 frames at this block size), and long
// enough for a wrong gain to rise far enough to be seen.
constexpr int kBlocksPerCheck = 8;
constexpr float kInputPeak = 0.5f;

// The loudest output settings in range can give, over the input's peak. A
// curve in shape asks at most for the gain of the table's lowest entry in use,
// full scale over 1/255 of it (the -120 dB entry itself is never used); each
// gain parameter adds at most +12 dB; the band signals, which add up to the
// input, may each swing above it, taken here as at most four times for each
// of the five bands. A curve out of shape could ask for 10^6.
constexpr float kMaxCurveGain = 256.0f;
constexpr float kMaxGain = 3.982f;  // +12 dB
constexpr float kBandSpread = 5.0f * 4.0f;
constexpr float kMaxOutput = kInputPeak * kMaxCurveGain * kMaxGain * kMaxGain * kBandSpread;

void check(bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "check failed: %s\n", what);
    std::abort();
}

// One operation: selector, index, then the rest of its piece as payload.
void apply(EffectDescriptor* d, uint8_t selector, int32_t index, const uint8_t* body,
           int32_t length) {
    // Text operations get a NUL-terminated copy, as a host would pass.
    std::vector<char> text(body, body + length);
    text.push_back('\0');
    float value = 0.0f;
    if (length >= 4) std::memcpy(&value, body, sizeof value);
    switch (selector % 6) {
        case 0:
            d->dispatch(d, EFFECT_SET_CHUNK, 1, length, const_cast<uint8_t*>(body), 0.0f);
            break;
        case 1:
            d->dispatch(d, EFFECT_SET_CHUNK, 0, length, const_cast<uint8_t*>(body), 0.0f);
            break;
        case 2: d->dispatch(d, EFFECT_TEXT_TO_PARAMETER, index, 0, text.data(), 0.0f); break;
        case 3: d->dispatch(d, EFFECT_SET_PROGRAM_NAME, 0, 0, text.data(), 0.0f); break;
        case 4: d->dispatch(d, EFFECT_SET_PROGRAM, 0, index, nullptr, 0.0f); break;
        case 5: d->setParameter(d, index, value); break;
    }
}

void processAndCheck(EffectDescriptor* d) {
    float storage[4 * kFrames];
    for (int i = 0; i < 2 * kFrames; ++i)
        storage[i] = kInputPeak * std::sin(0.1f * static_cast<float>(i));
    float* in[2] = {&storage[0], &storage[kFrames]};
    float* out[2] = {&storage[2 * kFrames], &storage[3 * kFrames]};
    for (int block = 0; block < kBlocksPerCheck; ++block) {
        d->processOverwrite(d, in, out, kFrames);
        for (int i = 2 * kFrames; i < 4 * kFrames; ++i) {
            check(std::isfinite(storage[i]), "finite output");
            check(std::fabs(storage[i]) <= kMaxOutput, "output within what settings allow");
        }
    }
    char name[64];
    d->dispatch(d, EFFECT_GET_PROGRAM_NAME, 0, 0, name, 0.0f);
    check(std::memchr(name, '\0', sizeof name) != nullptr, "program name terminated");
    void* bank = nullptr;
    check(d->dispatch(d, EFFECT_GET_CHUNK, 0, 0, &bank, 0.0f) == kBankSize, "bank size");
    const auto* records = static_cast<const ProgramRecord*>(bank);
    for (int p = 0; p < kProgramCount; ++p)
        check(std::memchr(records[p].name, '\0', kProgramNameSize) != nullptr,
              "bank names terminated");
}

}  // namespace

// The input is a sequence of pieces separated by the bytes "#|#"; each piece
// is selector, index, payload (for a parameter value, its first four bytes). A fresh effect per
// input keeps every finding reproducible from its input alone.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    EffectDescriptor* d = createEffect(nullptr);
    if (!d) return 0;
    d->dispatch(d, EFFECT_SET_BLOCK_SIZE, 0, kFrames, nullptr, 0.0f);
    d->dispatch(d, EFFECT_SUSPEND_RESUME, 0, 1, nullptr, 0.0f);
    static const uint8_t kSeparator[3] = {'#', '|', '#'};
    size_t begin = 0;
    while (begin + 2 <= size) {
        size_t end = begin;
        while (end < size && !(end + 3 <= size && std::memcmp(data + end, kSeparator, 3) == 0))
            ++end;
        if (end - begin >= 2) {
            const int32_t index = data[begin + 1] % 20 - 1;  // -1 and out-of-range indices too
            apply(d, data[begin], index, data + begin + 2, static_cast<int32_t>(end - begin - 2));
            processAndCheck(d);
        }
        begin = end + 3;
    }
    d->dispatch(d, EFFECT_CLOSE, 0, 0, nullptr, 0.0f);
    return 0;
}
