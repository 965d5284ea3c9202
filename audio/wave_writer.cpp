#include "audio/wave_writer.h"

#include "audio/sample_conversion.h"

namespace audio {
namespace {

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

constexpr std::int64_t kMaxRiffBytes = 0xFFFFFFFFll;

}  // namespace

CWaveWriter::~CWaveWriter() { abandon(); }

bool CWaveWriter::open(const char* path, std::uint32_t sampleRate, int channels, int bits,
                       std::int32_t maxFrames, bool exclusive) {
    abandon();
    if (!path || channels <= 0 || channels > 65535 || maxFrames <= 0 || sampleRate == 0)
        return false;
    if (bits != 8 && bits != 16 && bits != 24 && bits != 32) return false;
    file_ = std::fopen(path, exclusive ? "wbx" : "wb");
    if (!file_) return false;
    channels_ = channels;
    bits_ = bits;
    maxFrames_ = maxFrames;
    frames_ = 0;
    failed_ = false;
    buffer_.assign(std::size_t(maxFrames) * std::size_t(channels) * std::size_t(bits / 8), 0);

    const bool extensible = bits > 16 || channels > 2;
    const std::uint32_t align = std::uint32_t(channels * (bits / 8));
    std::vector<std::uint8_t> h;
    putId(h, "RIFF");
    put32(h, 0);  // filled in by finish()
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
        put16(h, 22);
        put16(h, std::uint32_t(bits));
        put32(h, channels == 1 ? 0x4u : channels == 2 ? 0x3u : 0u);  // speaker positions
        put16(h, 1);                                                 // PCM sub-format GUID
        const std::uint8_t tail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                       0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
        for (std::uint8_t v : tail) h.push_back(v);
    }
    putId(h, "data");
    dataSizeOffset_ = std::int64_t(h.size());
    put32(h, 0);
    if (std::fwrite(h.data(), 1, h.size(), file_) != h.size()) failed_ = true;
    return !failed_;
}

bool CWaveWriter::write(const float* const* in, std::int32_t first, std::int32_t frames) {
    if (!file_ || failed_) return false;
    if (frames <= 0) return true;
    if (frames > maxFrames_) return failed_ = true, false;
    const std::int64_t frameBytes = std::int64_t(channels_) * (bits_ / 8);
    if (dataSizeOffset_ + 4 + (frames_ + frames) * frameBytes + 1 > kMaxRiffBytes)
        return failed_ = true, false;
    floatToPcm(in, channels_, first, buffer_.data(), frames, bits_);
    const std::size_t bytes = std::size_t(frames * frameBytes);
    if (std::fwrite(buffer_.data(), 1, bytes, file_) != bytes) return failed_ = true, false;
    frames_ += frames;
    return true;
}

bool CWaveWriter::finish() {
    if (!file_) return false;
    const std::int64_t dataBytes = frames_ * channels_ * (bits_ / 8);
    if (!failed_ && (dataBytes & 1) && std::fputc(0, file_) == EOF) failed_ = true;  // pad byte
    std::vector<std::uint8_t> size;
    put32(size, std::uint32_t(dataSizeOffset_ + 4 - 8 + dataBytes + (dataBytes & 1)));
    put32(size, std::uint32_t(dataBytes));
    if (!failed_) {
        failed_ = std::fseek(file_, 4, SEEK_SET) != 0 ||
                  std::fwrite(size.data(), 1, 4, file_) != 4 ||
                  std::fseek(file_, long(dataSizeOffset_), SEEK_SET) != 0 ||
                  std::fwrite(size.data() + 4, 1, 4, file_) != 4;
    }
    const bool closed = std::fclose(file_) == 0;
    file_ = nullptr;
    return closed && !failed_;
}

void CWaveWriter::abandon() {
    if (file_) std::fclose(file_);
    file_ = nullptr;
}

}  // namespace audio
