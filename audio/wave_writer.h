#pragma once
// CWaveWriter: writes float channels as an integer PCM WAV file (8, 16, 24 or
// 32 bit, any channel count). Plain PCM headers up to 16 bit and for mono or
// stereo; the extensible header (PCM sub-format) above 16 bit or 2 channels,
// as common tools expect.
//
// The chunk sizes go into the header at once when the length is announced
// (totalFrames), so a stream that cannot seek (a pipe, a device) still gets a
// complete file; otherwise, or when the length turns out different, finish()
// seeks back and fills them in. A file that was not finished is not a valid
// WAV file, so the renderer writes regular files under a temporary name and
// renames them (COutputFile).
//
// The whole file, less the 8 bytes of the RIFF header, must fit the 32-bit
// RIFF size: 4 GiB - 1 minus the other header bytes (36 of them for the plain
// header, 60 for the extensible one) and a pad byte.

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace audio {

class CWaveWriter {
public:
    CWaveWriter() = default;
    ~CWaveWriter();
    CWaveWriter(const CWaveWriter&) = delete;
    CWaveWriter& operator=(const CWaveWriter&) = delete;

    // Creates the file (fails if it exists when exclusive) and writes the header.
    // maxFrames: the largest write() call; the conversion buffer is sized for it.
    bool open(const char* path, std::uint32_t sampleRate, int channels, int bits,
              std::int32_t maxFrames, bool exclusive = false);
    // The same on a stream the caller opened; the writer owns it from now on
    // (also when this fails) and closes it. totalFrames >= 0 announces the
    // length; a length that would not fit the format fails here.
    bool open(std::FILE* file, std::uint32_t sampleRate, int channels, int bits,
              std::int32_t maxFrames, std::int64_t totalFrames = -1);
    // Converts and appends frames frames of in[c][first ...]; false on a write error
    // or when the data would pass the 4 GB limit of the format.
    bool write(const float* const* in, std::int32_t first, std::int32_t frames);
    // Fills in the sizes and closes; false if anything failed along the way.
    bool finish();
    // Closes without finishing (the file stays as it is).
    void abandon();

    std::int64_t framesWritten() const { return frames_; }
    // What failed first: the system's message for a failed call, or the
    // format's size limit. Empty while nothing failed.
    const std::string& error() const { return error_; }
    // The system's error number of the failed call; 0 for other failures.
    int errorNumber() const { return errorNumber_; }

private:
    bool start(std::FILE* file, std::uint32_t sampleRate, int channels, int bits,
               std::int32_t maxFrames, std::int64_t totalFrames);
    bool fits(std::int64_t frames) const;
    bool failSystem();  // records errno
    bool failLimit();

    std::FILE* file_ = nullptr;
    std::vector<std::uint8_t> buffer_;
    std::int32_t maxFrames_ = 0;
    int channels_ = 0;
    int bits_ = 0;
    std::int64_t frames_ = 0;
    std::int64_t announcedFrames_ = -1;  // the length the header's sizes are for
    std::int64_t dataSizeOffset_ = 0;
    bool failed_ = false;
    std::string error_;
    int errorNumber_ = 0;
};

}  // namespace audio
