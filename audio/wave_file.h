#pragma once
// CWaveFile: an uncompressed PCM WAV file, read as float channels from any frame.
//
// The constructor opens and checks the file; on failure the object exists
// closed (isOpen() false) after the reason was shown through the platform's
// message box (a missing file shows nothing). Reading past the end yields
// silence and reports only the frames that came from the file; bytes after the
// "data" chunk (a trailing chunk) are read as samples and raise the frame count.
// readAt() is serialised by a lock so that its seek and read stay together.

#include <cstdint>
#include <mutex>

#include "platform/riff_file.h"

namespace audio {

class CWaveFile {
public:
    CWaveFile(const char* path, std::int32_t maxFrames);
    // The same for a file whose RIFF form starts at origin (a standard input
    // left part-way through a file).
    CWaveFile(const char* path, std::int32_t maxFrames, std::int64_t origin);
    CWaveFile(const CWaveFile&) = delete;
    CWaveFile& operator=(const CWaveFile&) = delete;

    // Virtual operations in slot order; the destructor comes last.
    virtual bool isOpen() const;
    virtual std::int32_t getChannels() const { return channels; }
    virtual std::int64_t getTotalFrames() const { return totalFrames; }
    virtual double getSampleRate() const { return sampleRate; }
    virtual std::int32_t getBits() const { return bits; }

    // Places the next read at frame; 0 on a closed reader (or a negative frame), 1 otherwise.
    virtual std::int64_t seek(std::int64_t frame);
    // Reads end - first frames into out[c][first .. end - 1] for every channel of
    // the file; returns the frames that came from the file.
    virtual std::int32_t read(float** out, std::int32_t first, std::int32_t end);
    // seek(frame) and read(), under the lock.
    virtual std::int32_t readAt(std::int64_t frame, float** out, std::int32_t first,
                                std::int32_t end);
    virtual ~CWaveFile();

    // Raw file data of this file's format -> float channels.
    void pcmToFloat(const std::uint8_t* source, float** out, std::int32_t first,
                    std::int32_t frames) const;

    const char* getPath() const { return path; }

    // The frames the "data" chunk's header announces: more than
    // getTotalFrames() when the file was cut short. -1 when the header gives
    // no length: the sizes that writers streaming into a pipe put there
    // (0xFFFFFFFF, or 0x7FFFF000 and above).
    std::int64_t getAnnouncedFrames() const { return announcedFrames; }

private:
    void reportError(const char* format, ...) const;
    std::int32_t readPasses(float** out, std::int32_t first, std::int32_t end);

    std::int64_t totalFrames = 0;
    std::int64_t announcedFrames = -1;
    std::int64_t position = 0;
    double sampleRate = 0.0;
    std::mutex lock;
    char path[512] = {};
    platform::RiffFile* file = nullptr;
    std::int32_t bits = 0;
    std::int32_t frameSize = 0;
    std::int32_t maxFrames = 0;  // capacity of scratch in frames
    std::uint8_t* scratch = nullptr;
    std::int64_t dataStart = 0;
    std::int32_t channels = 0;
};

}  // namespace audio
