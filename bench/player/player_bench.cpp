// player_bench cpu SECONDS FILE
//     Plays FILE for SECONDS through the compressor on the output chosen by
//     COMPRESSOR_DEMO_AUDIO (null for this figure) and prints the process's
//     CPU time over that span as a share of one core.
// player_bench delay FILE CAPTURE
//     Plays FILE (a steady tone) to COMPRESSOR_DEMO_AUDIO=capture:CAPTURE in
//     real time, raises the compressor's output gain from 0 to +12 dB after
//     3 s and prints how long after the change (in played time) the capture
//     gets louder, next to the design's figure (eight blocks plus the
//     effect's latency).
// Not a test: the figures depend on the machine.

#include <sys/resource.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "app/plug_wnd.h"
#include "audio/player.h"
#include "audio/wave_file.h"

namespace {

double cpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
}

std::int64_t framesIn(const std::string& path) {
    audio::CWaveFile file(path.c_str(), 16);
    return file.isOpen() ? file.getTotalFrames() : 0;
}

audio::PlayerTiming noDelays() {
    audio::PlayerTiming t;
    t.threadStartMs = 0;
    t.firstStartMs = 0;
    return t;
}

int cpu(double seconds, const char* file) {
    app::CPlugWnd plug(nullptr);
    if (!plug.loadEffect()) return 1;
    audio::CPlayer player(&plug, noDelays());
    if (!player.loadFile(file)) return 1;
    std::this_thread::sleep_for(std::chrono::milliseconds(500));  // past the start
    const double cpu0 = cpuSeconds();
    const auto wall0 = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    const double cpu1 = cpuSeconds();
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
    player.stop();
    std::printf("player CPU: %.3f s in %.1f s of playback = %.2f %% of one core\n", cpu1 - cpu0,
                wall, 100.0 * (cpu1 - cpu0) / wall);
    return 0;
}

int delay(const char* file, const std::string& capture) {
    app::CPlugWnd plug(nullptr);
    if (!plug.loadEffect()) return 1;
    EffectDescriptor* d = plug.effectDescriptor();
    audio::CPlayer player(&plug, noDelays());
    if (!player.loadFile(file)) return 1;
    std::this_thread::sleep_for(std::chrono::seconds(3));
    const std::int64_t atChange = framesIn(capture);
    d->setParameter(d, 0, 1.0f);  // "Gain" +12 dB
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    player.stop();

    audio::CWaveFile played(capture.c_str(), 1 << 20);
    const std::int64_t total = played.getTotalFrames();
    std::vector<float> left(static_cast<std::size_t>(total)),
        right(static_cast<std::size_t>(total));
    float* out[2] = {left.data(), right.data()};
    played.readAt(0, out, 0, std::int32_t(total));
    // The tone's peak before the change, then the first sample well above it.
    float before = 0.0f;
    for (std::int64_t i = std::max<std::int64_t>(0, atChange - 44100); i < atChange; ++i)
        before = std::max(before, std::fabs(left[std::size_t(i)]));
    std::int64_t louder = -1;
    for (std::int64_t i = atChange; i < total; ++i)
        if (std::fabs(left[std::size_t(i)]) > 2.0f * before) {
            louder = i;
            break;
        }
    if (louder < 0) {
        std::printf("the change never reached the capture\n");
        return 1;
    }
    const double rate = played.getSampleRate();
    const double design = (8.0 * player.blockFrames() + d->latency) / rate;
    std::printf("parameter change -> capture: %.1f ms (design: 8 blocks + latency %d = %.1f ms)\n",
                1000.0 * double(louder - atChange) / rate, d->latency, 1000.0 * design);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "cpu" && argc == 4) return cpu(std::atof(argv[2]), argv[3]);
    if (mode == "delay" && argc == 4) return delay(argv[2], argv[3]);
    std::fprintf(stderr, "usage: player_bench cpu SECONDS FILE | delay FILE CAPTURE\n");
    return 2;
}
