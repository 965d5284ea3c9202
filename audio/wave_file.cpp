#include "audio/wave_file.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>

#include "audio/sample_conversion.h"
#include "platform/message_box.h"

namespace audio {
namespace {

constexpr unsigned kStopIcon = 0x10u;
constexpr std::uint16_t kFormatPcm = 1;
constexpr std::uint16_t kFormatExtensible = 0xFFFE;

// The scratch buffer never exceeds this; a larger request only means more
// passes per read, never a different result. It holds the player's 1584000
// frames of stereo 32-bit in one pass. A "fmt " chunk whose single frame is
// larger (65535 channels of 8192-byte samples fit in 60 bytes of header) is
// refused rather than allowed to claim hundreds of megabytes.
constexpr std::int64_t kScratchLimitBytes = std::int64_t(16) << 20;

// A "data" size from here up is a writer's placeholder for "unknown length"
// (a stream into a pipe cannot go back to fill it in), no announcement.
constexpr std::uint32_t kStreamedDataSize = 0x7FFFF000u;

// The rest of the PCM sub-format GUID after its leading 16-bit format tag.
constexpr std::uint8_t kGuidTail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                        0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

std::uint16_t le16(const std::uint8_t* p) { return std::uint16_t(p[0] | (p[1] << 8)); }
std::uint32_t le32(const std::uint8_t* p) {
    return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) |
           (std::uint32_t(p[3]) << 24);
}

}  // namespace

CWaveFile::CWaveFile(const char* filePath, std::int32_t frames) : CWaveFile(filePath, frames, 0) {}

CWaveFile::CWaveFile(const char* filePath, std::int32_t frames, std::int64_t origin) {
    if (filePath) std::snprintf(path, sizeof path, "%s", filePath);
    auto* riffFile = new platform::RiffFile;
    if (!riffFile->open(filePath, origin)) {  // silently: the caller sees isOpen() false
        delete riffFile;
        return;
    }
    const char* name = filePath;
    auto fail = [&](const char* format, auto... args) {
        delete riffFile;
        reportError(format, args...);
    };

    platform::RiffChunk riff, fmt, data;
    if (!riffFile->findRiff(platform::riffId("WAVE"), riff) ||
        !riffFile->findChunk(platform::riffId("fmt "), riff, fmt)) {
        fail("%s ist keine WAVE-Datei", name);
        return;
    }
    // The fields we use lie in the first 16 bytes (40 for the extensible form);
    // a chunk shorter than declared, or too short to hold them, is a read error.
    std::uint8_t format[40] = {};
    const std::int64_t wanted = std::min<std::int64_t>(fmt.declaredSize, sizeof format);
    if (fmt.truncated() || fmt.declaredSize < 16 || riffFile->read(format, wanted) != wanted) {
        fail("Fehler beim Lesen der Datei %s", name);
        return;
    }
    riffFile->leave(fmt);
    if (!riffFile->findChunk(platform::riffId("data"), riff, data)) {
        fail("Fehler beim Lesen der Datei %s", name);
        return;
    }
    int tag = le16(format);
    // The extensible header with the PCM sub-format is plain PCM.
    if (tag == kFormatExtensible && fmt.declaredSize >= 40 && le16(format + 16) >= 22 &&
        le16(format + 24) == kFormatPcm &&
        std::memcmp(format + 26, kGuidTail, sizeof kGuidTail) == 0) {
        tag = kFormatPcm;
    }
    if (tag != kFormatPcm) {
        fail("%s: Unbekanntes Daten-Format (%d)", name, tag);
        return;
    }
    const int fileChannels = le16(format + 2);
    const int fileBits = le16(format + 14);
    const std::int64_t bytesPerFrame = std::int64_t(bytesPerSample(fileBits)) * fileChannels;
    // A frame of 0 bytes cannot be counted; one beyond the scratch limit is no audio file.
    if (bytesPerFrame == 0 || bytesPerFrame > kScratchLimitBytes) {
        fail("Fehler beim Lesen der Datei %s", name);
        return;
    }
    const std::int64_t wantFrames = std::max<std::int32_t>(frames, 1);
    const std::int64_t capacity =
        std::max<std::int64_t>(1, std::min(wantFrames, kScratchLimitBytes / bytesPerFrame));
    auto* buffer = new (std::nothrow) std::uint8_t[std::size_t(capacity * bytesPerFrame)];
    if (!buffer) {
        fail("Fehler beim Lesen der Datei %s", name);
        return;
    }

    dataStart = data.start;
    bits = fileBits;
    channels = fileChannels;
    frameSize = std::int32_t(bytesPerFrame);
    // Count only the frames the file really holds: a "data" chunk cut short
    // must not promise frames that would play as silence.
    totalFrames = data.size / bytesPerFrame;
    if (data.declaredSize < kStreamedDataSize) announcedFrames = data.declaredSize / bytesPerFrame;
    sampleRate = double(le32(format + 4));
    position = 0;
    maxFrames = std::int32_t(capacity);
    scratch = buffer;
    file = riffFile;
    file->seek(dataStart);
}

CWaveFile::~CWaveFile() {
    delete file;
    delete[] scratch;
}

bool CWaveFile::isOpen() const { return file != nullptr; }

void CWaveFile::reportError(const char* format, ...) const {
    char text[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    platform::showMessageBox("ERROR", text, kStopIcon);
}

void CWaveFile::pcmToFloat(const std::uint8_t* source, float** out, std::int32_t first,
                           std::int32_t frames) const {
    audio::pcmToFloat(source, bits, channels, out, first, frames);
}

std::int64_t CWaveFile::seek(std::int64_t frame) {
    if (!file || frame < 0 || frame > (INT64_MAX - dataStart) / frameSize) return 0;
    file->seek(dataStart + frame * frameSize);
    position = frame;
    return 1;
}

std::int32_t CWaveFile::read(float** out, std::int32_t first, std::int32_t end) {
    if (!file || !out || first < 0 || first >= end) return 0;
    return readPasses(out, first, end);
}

std::int32_t CWaveFile::readAt(std::int64_t frame, float** out, std::int32_t first,
                               std::int32_t end) {
    std::lock_guard<std::mutex> guard(lock);
    if (!file || !out || first < 0 || first >= end) return 0;
    if (!seek(frame)) return 0;
    return readPasses(out, first, end);
}

std::int32_t CWaveFile::readPasses(float** out, std::int32_t first, std::int32_t end) {
    const std::uint8_t silence = bits <= 8 ? 0x80 : 0x00;
    std::int32_t framesRead = 0;
    std::int32_t done = 0;
    const std::int32_t total = end - first;
    while (done < total) {
        const std::int32_t frames = std::min(total - done, maxFrames);
        const std::int64_t bytes = std::int64_t(frames) * frameSize;
        const std::int64_t got = file->read(scratch, bytes);
        if (got < bytes) std::memset(scratch + got, silence, std::size_t(bytes - got));
        const std::int32_t whole = std::int32_t(got / frameSize);
        framesRead += whole;
        pcmToFloat(scratch, out, first + done, frames);
        position += whole;
        done += frames;
    }
    if (position > totalFrames) totalFrames = position;
    return framesRead;
}

}  // namespace audio
