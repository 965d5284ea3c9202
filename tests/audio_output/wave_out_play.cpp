// Test helper for the real sound path (scripts/pulse-sound-test.sh).
//
//   wave_out_play play SECONDS     plays deterministic test material through
//                                  CWaveOut on the output COMPRESSOR_DEMO_AUDIO
//                                  names; exit 0 when all of it was played,
//                                  2 when the device would not open, 3 when it
//                                  failed while playing (the reason on stdout)
//   wave_out_play compare REC.raw CAPTURE.wav
//                                  finds the capture in a raw s16le stereo
//                                  recording, prints offset, correlation and
//                                  levels; exit 0 when they match
//
// The material starts at full level (so the recording's start is plain to
// see) and mixes tones, a sweep and noise bursts, so that a shifted, dropped
// or reordered block shows in the correlation.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "audio/wave_out.h"
#include "platform/audio_output.h"
#include "platform/clock.h"
#include "platform/sdl/sdl_audio.h"

namespace {

constexpr std::uint32_t kRate = 44100;
constexpr std::uint32_t kBlock = 1764;
constexpr long kLeadIn = 441;  // frames at full level that mark the start

void material(std::uint64_t frame, float* left, float* right) {
    static std::uint32_t noise = 12345;
    const double t = static_cast<double>(frame) / kRate;
    const double sweep = std::sin(2 * M_PI * (200 * t + 400 * t * t));
    const double tone = std::sin(2 * M_PI * 523.25 * t);
    noise = noise * 1664525u + 1013904223u;
    const double n = static_cast<double>(static_cast<std::int32_t>(noise)) / 2147483648.0;
    const bool burst = (frame / 4410) % 7 == 3;
    const double envelope = 0.5 + 0.4 * std::sin(2 * M_PI * 1.3 * t);
    *left =
        static_cast<float>(frame < 441 ? 0.9 : envelope * (0.6 * sweep + (burst ? 0.3 * n : 0)));
    *right =
        static_cast<float>(frame < 441 ? -0.9 : envelope * (0.5 * tone + (burst ? 0.3 * n : 0)));
}

int play(double seconds) {
    const std::uint64_t opening = platform::microseconds();
    audio::CWaveOut out(0, 2, 16, kRate, kBlock);
    if (!out.isUsable() || !out.open()) {
        std::printf("open failed: %s\n", audio::CWaveOut::failureText(out.failure()));
        return 2;
    }
    std::vector<float> left(kBlock), right(kBlock);
    const float* in[2] = {left.data(), right.data()};
    const auto blocks = static_cast<std::uint64_t>(seconds * kRate / kBlock);
    const std::uint64_t start = platform::microseconds();
    std::printf("opened in %.0f ms\n", (start - opening) / 1e3);
    for (std::uint64_t b = 0; b < blocks; ++b) {
        for (std::uint32_t i = 0; i < kBlock; ++i) material(b * kBlock + i, &left[i], &right[i]);
        if (b == 9) {
            std::printf("the first buffer came back %.0f ms after the first write\n",
                        (platform::microseconds() - start) / 1e3);
        }
        if (!out.write(in)) {
            std::printf("failed after %llu blocks: %s\n", static_cast<unsigned long long>(b),
                        audio::CWaveOut::failureText(out.failure()));
            std::fflush(stdout);
            out.close();
            return 3;
        }
    }
    // Let the last blocks play out before closing (close returns unplayed ones).
    const std::uint32_t drainStart = platform::tickCount();
    while (out.buffersReturned() < blocks && platform::tickCount() - drainStart < 5000) {
        if (out.failure() != audio::CWaveOut::Failure::None) break;
        platform::sleepMs(5);
    }
    const bool all = out.buffersReturned() >= blocks;
    const std::uint64_t drained = platform::microseconds();
    // "Done" means the device took the buffer; its own buffer (and a sound
    // server's) still holds the last part: let that play before closing.
    platform::sleepMs(300);
    out.close();
    std::printf("played %llu blocks in %.2f s%s\n", static_cast<unsigned long long>(blocks),
                (drained - start) / 1e6, all ? "" : " (not all came back)");
    return all ? 0 : 3;
}

std::vector<std::int16_t> readAll(const char* path, std::size_t skip) {
    std::ifstream in(path, std::ios::binary);
    std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (bytes.size() < skip) return {};
    std::vector<std::int16_t> samples((bytes.size() - skip) / 2);
    std::memcpy(samples.data(), bytes.data() + skip, samples.size() * 2);
    return samples;
}

int compare(const char* recordingPath, const char* capturePath) {
    const std::vector<std::int16_t> rec = readAll(recordingPath, 0);
    const std::vector<std::int16_t> ref = readAll(capturePath, 44);
    if (ref.size() < 2 * kRate || rec.empty()) {
        std::printf("too little data: capture %zu, recording %zu samples\n", ref.size(),
                    rec.size());
        return 1;
    }
    // The recording is silent until the material starts at full level (it
    // may also begin inside that lead-in: the monitor records only while the
    // sink runs). lag = recording frame - capture frame, best over 1 s.
    std::size_t onset = 0;
    while (onset < rec.size() && std::abs(rec[onset]) < 8000) ++onset;
    const long onsetFrame = static_cast<long>(onset / 2);
    const long window = kRate;
    long best = 0;
    double bestDot = -1e300;
    for (long lag = onsetFrame - 1024; lag <= onsetFrame + 32; ++lag) {
        const long from = lag < 0 ? -lag : 0;  // first capture frame compared
        if (2 * (from + window) > static_cast<long>(ref.size()) ||
            2 * (from + lag + window) > static_cast<long>(rec.size()))
            continue;
        double dot = 0;
        for (long i = 2 * from; i < 2 * (from + window); ++i) dot += rec[i + 2 * lag] * ref[i];
        if (dot > bestDot) {
            bestDot = dot;
            best = lag;
        }
    }
    // Then segment by segment, after the lead-in (a stream's first
    // millisecond may be lost to the server's start): each segment may sit
    // later than the one before (a dropout under load moves the rest), never
    // earlier.
    constexpr long kSegment = kRate / 4;
    const long refFrames = static_cast<long>(ref.size() / 2);
    const long recFrames = static_cast<long>(rec.size() / 2);
    auto segmentCorrelation = [&](long first, long lag, double* rr, double* ff) {
        double dot = 0, a2 = 0, b2 = 0;
        for (long f = first; f < first + kSegment; ++f) {
            for (int c = 0; c < 2; ++c) {
                const double a = rec[2 * (f + lag) + c], b = ref[2 * f + c];
                dot += a * b;
                a2 += a * a;
                b2 += b * b;
            }
        }
        if (rr) *rr += a2;
        if (ff) *ff += b2;
        return a2 > 0 && b2 > 0 ? dot / std::sqrt(a2 * b2) : 0.0;
    };
    long lag = best;
    int gaps = 0, segments = 0;
    double worst = 1, pending = 1, rr = 0, ff = 0;
    long compared = 0;
    const long firstCompared = std::max(-best, kLeadIn);
    for (long first = firstCompared; first + kSegment <= refFrames; first += kSegment) {
        if (first + lag + kSegment > recFrames) break;
        double c = segmentCorrelation(first, lag, nullptr, nullptr);
        if (c < 0.999) {
            long bestLag = lag;
            for (long l = lag + 1; l <= lag + kRate / 10 && first + l + kSegment <= recFrames;
                 ++l) {
                const double cl = segmentCorrelation(first, l, nullptr, nullptr);
                if (cl > c) {
                    c = cl;
                    bestLag = l;
                }
            }
            // The segment a dropout falls in matches only in part (at the
            // old lag or at the new one, whichever it found); the segments
            // after it must match fully at the new lag.
            if (bestLag > lag + 2) {
                ++gaps;
                pending = 1;
                c = 1;
            }
            lag = bestLag;
        }
        segmentCorrelation(first, lag, &rr, &ff);
        worst = std::min(worst, pending);
        pending = c;
        compared += kSegment;
        ++segments;
    }
    worst = std::min(worst, pending);
    const double levelDb = 10 * std::log10(rr / (ff > 0 ? ff : 1));
    // Whole segments only: the last part of the capture is left out.
    const double covered = static_cast<double>(compared) / (refFrames - firstCompared);
    std::printf(
        "start offset %+.1f ms, compared %.2f s (%.1f%% of the capture) in %d segments, "
        "worst correlation %.6f, level %+.3f dB, %d dropouts (%.1f ms in all)\n",
        best * 1000.0 / kRate, compared / static_cast<double>(kRate), covered * 100, segments,
        worst, levelDb, gaps, (lag - best) * 1000.0 / kRate);
    const bool ok = worst > 0.99 && std::fabs(levelDb) < 0.5 && covered > 0.9 && gaps <= 3;
    std::printf("%s\n", ok ? "match" : "MISMATCH");
    return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    platform::installSdlAudioOpener(&platform::sdl::openSdlAudio);
    if (argc == 3 && std::strcmp(argv[1], "play") == 0) return play(std::atof(argv[2]));
    if (argc == 4 && std::strcmp(argv[1], "compare") == 0) return compare(argv[2], argv[3]);
    std::fprintf(stderr, "usage: wave_out_play play SECONDS | compare REC.raw CAPTURE.wav\n");
    return 64;
}
