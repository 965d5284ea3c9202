// demo-audio OUTDIR: writes the demo's audio files below OUTDIR:
//   Compressor/Full Mix.wav         24 s, 44.1 kHz, 16-bit stereo: the whole band
//   Larkspur/Drums.wav              16 s, 44.1 kHz, 16-bit stereo
//   Larkspur/Bass.wav               16 s, 44.1 kHz, 16-bit mono
//   Larkspur/Guitar.wav             16 s, 44.1 kHz, 24-bit stereo
//   Larkspur/Pad 48k.wav            16 s, 48 kHz, 16-bit stereo
//   Larkspur/Full Mix 48k 24bit.wav 24 s, 48 kHz, 24-bit stereo
// Every run writes the same bytes. Each file appears under its name only when
// complete (written beside it, then renamed).

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "audio/wave_writer.h"
#include "tools/demo-audio/synth.h"

namespace {

using demoaudio::Part;
using demoaudio::StereoTrack;

constexpr double kPeak = 0.891;      // -1 dBFS for mixes
constexpr double kStemPeak = 0.708;  // -3 dBFS for stems
constexpr double kSongSeconds = 24.0;
constexpr double kStemSeconds = 16.0;

// Converts the track to float in chunks and writes it to a ".part" file beside the target. On
// false, path itself has not been replaced, because the rename is the last step.
bool writeTrack(const std::filesystem::path& path, const StereoTrack& track, double rate,
                int channels, int bits) {
    constexpr std::int32_t kChunk = 4096;
    const std::filesystem::path temporary = path.string() + ".part";
    audio::CWaveWriter writer;
    if (!writer.open(temporary.c_str(), std::uint32_t(rate), channels, bits, kChunk)) return false;
    std::vector<float> left(kChunk), right(kChunk);
    const std::size_t frames = track.left.size();
    for (std::size_t at = 0; at < frames; at += kChunk) {
        // The last chunk is usually short: 24 s at 44.1 kHz is 1058400 frames, that is 258 full
        // chunks and one of 1632.
        const std::size_t n = std::min<std::size_t>(kChunk, frames - at);
        for (std::size_t i = 0; i < n; ++i) {
            const double l = track.left[at + i], r = track.right[at + i];
            // Mono takes the mean of both sides. The track was normalised before this, and its
            // peak survives for a part panned to the centre, whose two sides are equal.
            left[i] = float(channels == 1 ? 0.5 * (l + r) : l);
            right[i] = float(r);
        }
        const float* in[2] = {left.data(), right.data()};
        if (!writer.write(in, 0, std::int32_t(n))) return false;
    }
    // The file must be complete before the rename gives it its real name.
    if (!writer.finish()) return false;
    std::error_code error;
    std::filesystem::rename(temporary, path, error);
    return !error;
}

// The parts are mixed at the levels the synthesizer gives them and scaled once as a sum;
// normalising each part first would change the balance. The shared rate and length give mix()
// lanes of equal size.
StereoTrack song(double rate, double seconds) {
    const StereoTrack drums = demoaudio::renderPart(Part::Drums, rate, seconds);
    const StereoTrack bass = demoaudio::renderPart(Part::Bass, rate, seconds);
    const StereoTrack plucks = demoaudio::renderPart(Part::Plucks, rate, seconds);
    const StereoTrack pad = demoaudio::renderPart(Part::Pad, rate, seconds);
    StereoTrack all = demoaudio::mix({&drums, &bass, &plucks, &pad});
    demoaudio::normalise(all, kPeak);
    return all;
}

// 16 s covers the first eight of the song's 2 s bars, so a stem ends inside the second loud
// section and never reaches the outro.
StereoTrack stem(Part part, double rate) {
    StereoTrack t = demoaudio::renderPart(part, rate, kStemSeconds);
    demoaudio::normalise(t, kStemPeak);
    return t;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: demo-audio OUTDIR\n");
        return 2;
    }
    const std::filesystem::path root = argv[1];
    // The error_code overloads report failure without throwing. A directory that could not be made
    // shows up below, when the first file in it cannot be written.
    std::error_code error;
    std::filesystem::create_directories(root / "Compressor", error);
    std::filesystem::create_directories(root / "Larkspur", error);

    struct Job {
        std::filesystem::path path;
        StereoTrack track;
        // Must equal the rate the track was rendered at: StereoTrack does not carry one, and a
        // different value would change pitch and length.
        double rate;
        int channels;
        int bits;
    };
    std::vector<Job> jobs;
    jobs.push_back(
        {root / "Compressor" / "Full Mix.wav", song(44100.0, kSongSeconds), 44100.0, 2, 16});
    jobs.push_back({root / "Larkspur" / "Drums.wav", stem(Part::Drums, 44100.0), 44100.0, 2, 16});
    jobs.push_back({root / "Larkspur" / "Bass.wav", stem(Part::Bass, 44100.0), 44100.0, 1, 16});
    jobs.push_back({root / "Larkspur" / "Guitar.wav", stem(Part::Plucks, 44100.0), 44100.0, 2, 24});
    jobs.push_back({root / "Larkspur" / "Pad 48k.wav", stem(Part::Pad, 48000.0), 48000.0, 2, 16});
    jobs.push_back({root / "Larkspur" / "Full Mix 48k 24bit.wav", song(48000.0, kSongSeconds),
                    48000.0, 2, 24});
    // Stops at the first failure; files already renamed into place stay.
    for (const Job& job : jobs) {
        if (!writeTrack(job.path, job.track, job.rate, job.channels, job.bits)) {
            std::fprintf(stderr, "demo-audio: cannot write %s\n", job.path.c_str());
            return 1;
        }
    }
    return 0;
}
