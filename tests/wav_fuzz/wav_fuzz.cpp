// libFuzzer target for the WAV reader: every input is written to a file and
// opened, then read at a few positions the input itself chooses. Sanitizers
// catch out-of-bounds access and undefined behaviour; the checks below catch
// results that cannot be right.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "audio/wave_file.h"
#include "platform/message_box.h"

namespace {

void quiet(const char*, const char*, unsigned) {}

const std::string& scratchPath() {
    static const std::string path = [] {
        const char* dir = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
        return std::string(dir) + "/wav_fuzz_" + std::to_string(getpid()) + ".wav";
    }();
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool installed = (platform::setMessageBoxHandler(&quiet), true);
    (void)installed;
    std::FILE* f = std::fopen(scratchPath().c_str(), "wb");
    if (!f) return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);

    // The last input byte picks the scratch size, so multi-pass reads are covered.
    const std::int32_t maxFrames = size ? 1 + data[size - 1] % 64 : 1;
    audio::CWaveFile wav(scratchPath().c_str(), maxFrames);
    if (!wav.isOpen()) return 0;
    if (wav.getChannels() <= 0 || wav.getBits() <= 0 || wav.getTotalFrames() < 0) std::abort();
    // Frames of many kilobytes (thousands of channels) take the same code path
    // as small ones, only slower: opening them is checked, reading them is not.
    if (std::int64_t(wav.getChannels()) * ((wav.getBits() + 7) / 8) > 4096) return 0;

    // Every channel pointer aims at the same buffer: the reader writes each
    // channel's range, and this keeps files with 65535 channels cheap.
    constexpr std::int32_t kBlock = 300;
    static std::vector<float> buffer(kBlock + 8);
    std::vector<float*> out(std::size_t(wav.getChannels()), buffer.data());
    const std::int64_t total = wav.getTotalFrames();
    const std::int64_t starts[] = {0, total > 10 ? total - 10 : 0, total / 2, total + 5,
                                   size > 8 ? std::int64_t(data[7]) * 1000 : 3};
    for (std::int64_t start : starts) {
        const std::int32_t first = std::int32_t(start % 5);
        const std::int32_t end = first + 1 + std::int32_t(start % kBlock);
        const std::int32_t got = wav.readAt(start, out.data(), first, end);
        if (got < 0 || got > end - first) std::abort();
    }
    wav.seek(0);
    if (wav.read(out.data(), 0, kBlock) < 0) std::abort();
    return 0;
}
