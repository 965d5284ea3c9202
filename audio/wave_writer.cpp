/*
 * Turns blocks of float channels into integer PCM and appends them to a WAV stream behind a header
 * built byte by byte. Both open() forms check their arguments and hand over to start(), which sets
 * the state and writes the header; write() then converts each block into buffer_ and appends it,
 * and finish() pads, corrects the sizes if needed and closes. The first failure is kept in failed_
 * and error_: later writes return false at once, and finish() still closes the stream but reports
 * false. A stream not finished is closed by abandon(), without touching its header.
 */
#include "audio/wave_writer.h"

#include <cerrno>
#include <cstring>

#include "audio/sample_conversion.h"

namespace audio {
namespace {

// Low byte first, as RIFF wants it on any host; bits above the sixteenth are dropped, which
// put32() avoids by masking and shifting.
void put16(std::vector<std::uint8_t>& b, std::uint32_t v) {
    b.push_back(std::uint8_t(v));
    b.push_back(std::uint8_t(v >> 8));
}
void put32(std::vector<std::uint8_t>& b, std::uint32_t v) {
    put16(b, v & 0xFFFFu);
    put16(b, v >> 16);
}
void putId(std::vector<std::uint8_t>& b, const char* id) {
    for (int i = 0; i < 4; ++i) b.push_back(std::uint8_t(id[i]));
}

// The RIFF size field counts every byte after itself.
constexpr std::int64_t kMaxRiffSize = 0xFFFFFFFFll;
// The "RIFF" id and the size field itself, four bytes each.
constexpr std::int64_t kRiffHeaderBytes = 8;

}  // namespace

CWaveWriter::~CWaveWriter() { abandon(); }

bool CWaveWriter::open(const char* path, std::uint32_t sampleRate, int channels, int bits,
                       std::int32_t maxFrames, bool exclusive) {
    // Closes a stream still open from an earlier call, even if the new arguments are then
    // rejected.
    abandon();
    if (!path || channels <= 0 || channels > 65535 || maxFrames <= 0 || sampleRate == 0)
        return false;
    if (bits != 8 && bits != 16 && bits != 24 && bits != 32) return false;
    std::FILE* file = std::fopen(path, exclusive ? "wbx" : "wb");
    if (!file) return failSystem();
    return start(file, sampleRate, channels, bits, maxFrames, -1);
}

bool CWaveWriter::open(std::FILE* file, std::uint32_t sampleRate, int channels, int bits,
                       std::int32_t maxFrames, std::int64_t totalFrames) {
    abandon();
    if (!file) return false;
    if (channels <= 0 || channels > 65535 || maxFrames <= 0 || sampleRate == 0 ||
        (bits != 8 && bits != 16 && bits != 24 && bits != 32)) {
        // file_ does not hold the stream yet, so abandon() could not close it later; it has to be
        // closed here to keep the promise of ownership.
        std::fclose(file);
        return false;
    }
    return start(file, sampleRate, channels, bits, maxFrames, totalFrames);
}

bool CWaveWriter::start(std::FILE* file, std::uint32_t sampleRate, int channels, int bits,
                        std::int32_t maxFrames, std::int64_t totalFrames) {
    // Taken over before anything can fail, so that after a failed start the next open(), finish()
    // or the destructor closes the stream.
    file_ = file;
    channels_ = channels;
    bits_ = bits;
    maxFrames_ = maxFrames;
    frames_ = 0;
    failed_ = false;
    error_.clear();
    errorNumber_ = 0;
    // Sized once for the largest block, so write() needs no allocation of its own; this is why
    // write() refuses more than maxFrames_.
    buffer_.assign(std::size_t(maxFrames) * std::size_t(channels) * std::size_t(bits / 8), 0);

    const bool extensible = bits > 16 || channels > 2;
    // Position of the data chunk's size field: 12 bytes of RIFF and WAVE, 8 of chunk head, the
    // format body, 4 for the "data" id. That gives 40 for the plain header and 64 for the
    // extensible one. fits() uses it along with channels_ and bits_, so all three must be set
    // before that call.
    dataSizeOffset_ = 12 + 8 + (extensible ? 40 : 16) + 4;
    if (totalFrames >= 0 && !fits(totalFrames)) return failLimit();
    // An unknown length is announced as 0, so finish() patches the header only if frames were
    // written.
    announcedFrames_ = totalFrames >= 0 ? totalFrames : 0;
    const std::int64_t dataBytes = announcedFrames_ * channels_ * (bits_ / 8);

    const std::uint32_t align = std::uint32_t(channels * (bits / 8));
    std::vector<std::uint8_t> h;
    putId(h, "RIFF");
    // The pad byte counts here but not in the data size. Three mono 8-bit frames give a data size
    // of 3 and a RIFF size of 36 + 3 + 1 = 40.
    put32(h, std::uint32_t(dataSizeOffset_ + 4 - kRiffHeaderBytes + dataBytes + (dataBytes & 1)));
    putId(h, "WAVE");
    putId(h, "fmt ");
    put32(h, extensible ? 40 : 16);
    put16(h, extensible ? 0xFFFE : 1);
    put16(h, std::uint32_t(channels));
    put32(h, sampleRate);
    put32(h, sampleRate * align);
    put16(h, align);
    put16(h, std::uint32_t(bits));
    if (extensible) {
        // Size of the extension that follows: 2 bytes of valid bits, 4 of speaker mask and 16 of
        // GUID. With the 16 plain bytes and this field itself that makes the 40 announced above.
        put16(h, 22);
        put16(h, std::uint32_t(bits));
        put32(h, channels == 1 ? 0x4u : channels == 2 ? 0x3u : 0u);  // speaker positions
        put16(h, 1);                                                 // PCM sub-format GUID
        const std::uint8_t tail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                       0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
        for (std::uint8_t v : tail) h.push_back(v);
    }
    putId(h, "data");
    put32(h, std::uint32_t(dataBytes));
    if (std::fwrite(h.data(), 1, h.size(), file_) != h.size()) return failSystem();
    return true;
}

// Whether a file of this many frames keeps its RIFF size within 32 bits.
bool CWaveWriter::fits(std::int64_t frames) const {
    // Computed in 64 bits, so the sum can pass the limit and be compared. For 16-bit stereo 36 + 4
    // * frames must stay within 4294967295, so 1073741814 frames fit and one more does not.
    const std::int64_t dataBytes = frames * channels_ * (bits_ / 8);
    return dataSizeOffset_ + 4 - kRiffHeaderBytes + dataBytes + (dataBytes & 1) <= kMaxRiffSize;
}

// Call it right after the failed call, while errno still belongs to it. A later failure, such as
// one in fclose(), does not replace the first message.
bool CWaveWriter::failSystem() {
    if (!failed_) {
        errorNumber_ = errno;
        error_ = errorNumber_ != 0 ? std::strerror(errorNumber_) : "write error";
    }
    failed_ = true;
    return false;
}

bool CWaveWriter::failLimit() {
    if (!failed_) {
        errorNumber_ = 0;
        error_ = "the file would pass the 4 GiB limit of the WAV format";
    }
    failed_ = true;
    return false;
}

bool CWaveWriter::write(const float* const* in, std::int32_t first, std::int32_t frames) {
    if (!file_ || failed_) return false;
    if (frames <= 0) return true;
    if (frames > maxFrames_) {
        if (!failed_) error_ = "a block longer than the writer was opened for";
        return failed_ = true, false;
    }
    // Tested before anything is converted, so a block that would pass the limit is refused whole.
    if (!fits(frames_ + frames)) return failLimit();
    floatToPcm(in, channels_, first, buffer_.data(), frames, bits_);
    const std::size_t bytes = std::size_t(frames) * std::size_t(channels_) * std::size_t(bits_ / 8);
    if (std::fwrite(buffer_.data(), 1, bytes, file_) != bytes) return failSystem();
    // Raised only after the complete block went out; finish() derives the sizes from this count.
    frames_ += frames;
    return true;
}

bool CWaveWriter::finish() {
    if (!file_) return false;
    const std::int64_t dataBytes = frames_ * channels_ * (bits_ / 8);
    // Must come before the seeks below, while the position is still at the end of the data. Only 8
    // and 24 bit with an odd number of samples make the data size odd.
    if (!failed_ && (dataBytes & 1) && std::fputc(0, file_) == EOF) failSystem();  // pad byte
    // With the announced length met there is no seek, so a pipe works; a different length needs a
    // stream that can seek.
    if (!failed_ && frames_ != announcedFrames_) {
        // The header holds other sizes: seek back and put these in.
        std::vector<std::uint8_t> size;
        put32(size,
              std::uint32_t(dataSizeOffset_ + 4 - kRiffHeaderBytes + dataBytes + (dataBytes & 1)));
        put32(size, std::uint32_t(dataBytes));
        if (std::fseek(file_, 4, SEEK_SET) != 0 || std::fwrite(size.data(), 1, 4, file_) != 4 ||
            std::fseek(file_, long(dataSizeOffset_), SEEK_SET) != 0 ||
            std::fwrite(size.data() + 4, 1, 4, file_) != 4)
            failSystem();
    }
    // Closing flushes what the stream still buffers, so a full disk may show up only here. It runs
    // after an earlier failure too, so the stream is released either way.
    if (std::fclose(file_) != 0) failSystem();
    file_ = nullptr;
    return !failed_;
}

void CWaveWriter::abandon() {
    if (file_) std::fclose(file_);
    file_ = nullptr;
}

}  // namespace audio
