// Writes the seed corpus of the WAV reader's fuzzer: small files at the edges
// of the format (every width, odd chunks, lying sizes, refused formats).
#include <cstdio>
#include <string>
#include <vector>

#include "tests/support/wav_builder.h"

using namespace testwav;

// Builds every seed in memory first and then writes each one to DIR, which must exist, since
// writeFile() creates no folders. Exits with 2 on wrong usage and with 1 at the first file it
// cannot write, leaving the earlier ones in place.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_seeds DIR\n");
        return 2;
    }
    const std::string dir = argv[1];
    // Twelve samples, 24 bytes, divide evenly into whole 16-bit frames for stereo (6) and for six
    // channels (2).
    const Bytes ramp = samples16({0, 1000, -1000, 32767, -32768, 5, -5, 12, 13, 14, 15, 16});
    const Bytes fmt16 = chunk("fmt ", fmtContents(1, 2, 44100, 16));
    Bytes cut = pcmWave(2, 48000, 16, ramp);
    // The file shrinks from 68 to 63 bytes while its headers keep their sizes: data still claims
    // 24 bytes but holds 19, four whole stereo frames and 3 bytes of a fifth.
    cut.resize(cut.size() - 5);
    // Apart from cut, size fields are true unless an extra argument to chunk() or riffWave()
    // overrides them, as in data_too_long, whose data claims 0x7FFFFFFF bytes and holds 24. In
    // many_channels the block align comes to 8192 * 65535, of which the 16-bit field keeps 57344.
    const std::vector<std::pair<const char*, Bytes>> seeds = {
        {"pcm8_mono", pcmWave(1, 44100, 8, Bytes{0, 0x80, 0xFF, 1, 2, 3, 4})},
        {"pcm16_stereo", pcmWave(2, 44100, 16, ramp)},
        {"pcm24_mono", pcmWave(1, 48000, 24, Bytes{1, 2, 3, 0xFF, 0xFF, 0x7F, 0, 0, 0x80})},
        {"pcm32_stereo", pcmWave(2, 96000, 32, Bytes(24, 0x81))},
        {"pcm12_mono", pcmWave(1, 8000, 12, ramp)},
        {"pcm40_mono", pcmWave(1, 8000, 40, Bytes(20, 7))},
        {"six_channels", pcmWave(6, 44100, 16, ramp)},
        {"extensible24", riffWave({chunk("fmt ", extensibleContents(1, 2, 48000, 24, 24)),
                                   chunk("data", Bytes(18, 9))})},
        {"extensible_float", riffWave({chunk("fmt ", extensibleContents(3, 2, 48000, 32, 32)),
                                       chunk("data", Bytes(16, 9))})},
        {"float",
         riffWave({chunk("fmt ", fmtContents(3, 1, 44100, 32)), chunk("data", Bytes(8, 0))})},
        {"data_first", riffWave({chunk("data", ramp), fmt16})},
        {"odd_chunks",
         riffWave({chunk("odd ", Bytes(3, 1)), fmt16, chunk("LIST", Bytes{'I', 'N', 'F', 'O', 'x'}),
                   chunk("data", ramp)})},
        {"trailing", riffWave({fmt16, chunk("data", ramp), chunk("LIST", Bytes(40, 'a'))})},
        {"data_too_long", riffWave({fmt16, chunk("data", ramp, 0x7FFFFFFF)})},
        {"riff_too_long", riffWave({fmt16, chunk("data", ramp)}, 0xFFFFFFFF)},
        {"fmt_too_long",
         riffWave({chunk("fmt ", fmtContents(1, 2, 44100, 16), 5000), chunk("data", ramp)})},
        {"fmt_short", riffWave({chunk("fmt ", Bytes{1, 0, 2, 0}), chunk("data", ramp)})},
        {"zero_channels",
         riffWave({chunk("fmt ", fmtContents(1, 0, 44100, 16)), chunk("data", ramp)})},
        {"many_channels",
         riffWave({chunk("fmt ", fmtContents(1, 65535, 44100, 65535)), chunk("data", ramp)})},
        {"no_data", riffWave({fmt16})},
        {"no_fmt", riffWave({chunk("data", ramp)})},
        {"cut", cut},
        {"empty", Bytes{}},
    };
    for (const auto& [name, bytes] : seeds) {
        if (!writeFile(dir + "/" + name + ".wav", bytes)) {
            std::fprintf(stderr, "make_seeds: cannot write %s/%s.wav\n", dir.c_str(), name);
            return 1;
        }
    }
    return 0;
}
