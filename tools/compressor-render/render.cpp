/*
 * Runs one render from start to end: it opens and checks the input, prepares the host for the
 * rate, block and channel count, then loops block by block from reader through effect to writer.
 * The frame count taken at the start fixes how long the loop runs, and three counters keep input,
 * effect output and written frames in step. The output gets its final state through commit(),
 * which is reached once the writer has finished without an error, so each earlier return leaves it
 * uncommitted.
 */
#include "tools/compressor-render/render.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <vector>

#include "audio/wave_file.h"
#include "audio/wave_writer.h"
#include "tools/compressor-render/input_file.h"
#include "tools/compressor-render/output_file.h"
#include "tools/compressor-render/progress_bar.h"

std::atomic<bool> g_renderInterrupted{false};

namespace {

constexpr double kMinRate = 8000.0;
constexpr double kMaxRate = 384000.0;
constexpr std::int32_t kMaxBlock = 1 << 20;

int fail(const std::string& message) {
    std::fprintf(stderr, "compressor-render: %s\n", message.c_str());
    return 1;
}

// A reader that went away (a closed pipe) ends the run quietly: there is no
// one left to tell.
int writeFailure(const std::string& target, const audio::CWaveWriter& writer) {
    if (writer.errorNumber() == EPIPE) return 1;
    return fail("cannot write " + target + ": " + writer.error());
}

std::string describe(const std::string& input) { return input == "-" ? "standard input" : input; }

// The output is written at the width the input is stored in.
int containerBits(int bits) { return ((bits + 7) / 8) * 8; }

}  // namespace

int renderFile(CEffectHost& host, const RenderJob& job) {
    // The reader is silent about files it cannot open at all; a tool must not be.
    CInputFile source;
    std::string error;
    if (!source.open(job.input, error)) return fail(error);
    audio::CWaveFile in(source.path().c_str(), 16384, source.origin());
    if (!in.isOpen()) return 1;  // the reader has shown why
    const int channels = in.getChannels();
    const double rate = in.getSampleRate();
    if (channels < 1 || channels > 2)
        return fail(job.input + ": " + std::to_string(channels) +
                    " channels; only mono and stereo files are rendered");
    if (in.getBits() > 32)
        return fail(job.input + ": " + std::to_string(in.getBits()) +
                    "-bit samples are not supported");
    // The rate reaches the writer as a 32-bit integer, so a fractional rate is refused rather than
    // cut off.
    if (rate < kMinRate || rate > kMaxRate || rate != std::floor(rate))
        return fail(job.input + ": sample rate " + std::to_string(rate) +
                    " Hz is outside 8000 .. 384000 Hz");

    const std::int64_t total = in.getTotalFrames();  // before any read can raise it
    const std::int32_t block =
        job.blockSize > 0 ? job.blockSize : CEffectHost::blockFramesFor(rate);
    // Checked before prepare() and before the buffers are sized from it.
    if (block < 1 || block > kMaxBlock)
        return fail("block size must be 1 .. " + std::to_string(kMaxBlock));
    const std::int32_t latency = std::max<std::int32_t>(0, host.prepare(rate, block, channels));

    // Two channels always: a mono input leaves the second input silent and
    // the effect copies its first output over the second.
    std::vector<float> store(std::size_t(block) * 4, 0.0f);
    // One allocation split into four lanes of block floats: with a block of 1024 the inputs start
    // at 0 and 1024, the outputs at 2048 and 3072.
    float* inputs[2] = {store.data(), store.data() + block};
    float* outputs[2] = {store.data() + 2 * block, store.data() + 3 * block};

    // Opened after the input checks, so a rejected input returns before the output is touched.
    COutputFile output(job.output);
    std::FILE* stream = output.open(error);
    if (!stream) return fail(error);
    audio::CWaveWriter writer;
    if (!writer.open(stream, std::uint32_t(rate), channels, containerBits(in.getBits()), block,
                     total))
        return writeFailure(job.output, writer);

    CProgressBar progress(total, rate, job.progress);
    // Example with latency 100, block 64 and total 150: the first block is skipped whole, the
    // second skips 36 and writes 28, the third writes 64 and the fourth the last 58. The input is
    // used up in the third block (22 frames), so the fourth feeds pure silence to push the tail
    // out.
    std::int64_t fed = 0, produced = 0, written = 0;
    while (written < total) {
        if (g_renderInterrupted.load()) return fail("interrupted; nothing written");
        // Only frames of the "data" chunk: whatever follows it is no audio here.
        const std::int32_t fromFile = std::int32_t(std::clamp<std::int64_t>(total - fed, 0, block));
        if (fromFile > 0) in.readAt(fed, inputs, 0, fromFile);
        for (int c = 0; c < 2; ++c)
            std::fill(inputs[c] + (c < channels ? fromFile : 0), inputs[c] + block, 0.0f);
        fed += block;

        // The first block's output is filled with NaN beforehand: if the first sample is still NaN
        // after process(), the effect wrote nothing, and the run stops instead of rendering
        // garbage.
        const float unset = std::numeric_limits<float>::quiet_NaN();
        if (produced == 0) std::fill(outputs[0], outputs[0] + block, unset);
        host.process(inputs, outputs, block);
        if (produced == 0 && std::isnan(outputs[0][0]))
            return fail("the compressor does not run at " + std::to_string(int(rate)) + " Hz");

        const std::int64_t skip = std::clamp<std::int64_t>(latency - produced, 0, block);
        // Zero while the whole block lies inside the latency; the second bound cuts the last block
        // at the input's length.
        const std::int32_t count =
            std::int32_t(std::min<std::int64_t>(block - skip, total - written));
        if (count > 0 && !writer.write(outputs, std::int32_t(skip), count))
            return writeFailure(job.output, writer);
        written += std::max(count, 0);
        produced += block;
        progress.update(written);
    }
    progress.finish();
    // The writer must finish before commit(), or the output would be put in place while still
    // incomplete.
    if (!writer.finish()) return writeFailure(job.output, writer);
    if (!output.commit(error)) return fail(error);
    if (!output.notice().empty())
        std::fprintf(stderr, "compressor-render: %s\n", output.notice().c_str());
    const std::int64_t announced = in.getAnnouncedFrames();
    if (announced > total) {
        std::fprintf(stderr,
                     "compressor-render: warning: %s ended after %lld of the %lld frames its "
                     "header announces (%lld missing); rendered what was there\n",
                     describe(job.input).c_str(), static_cast<long long>(total),
                     static_cast<long long>(announced), static_cast<long long>(announced - total));
        return kExitTruncatedInput;
    }
    return 0;
}
