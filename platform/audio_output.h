#pragma once
// Audio output: a device that plays buffers of interleaved integer PCM in the
// order they were written and hands every finished buffer back as a message
// (kMsgAudioBufferDone) posted to one notification thread.
//
//   AudioBuffer        the caller's buffer descriptor (data, size, flags)
//   AudioOutput        prepare, write, reset, close, health
//   openAudioOutput    opens the output chosen at start-up (COMPRESSOR_DEMO_AUDIO)
//
// Outputs, by COMPRESSOR_DEMO_AUDIO:
//   sdl (default)   the first output device through SDL2 (installed by the
//                   program's backend choice, platform/backend_choice)
//   null            paced by the clock, the sound is discarded
//   capture:PATH    paced like a device; what was played goes to a 16-bit WAV
//                   file whose header is complete after every buffer. The
//                   first open of a process writes PATH, later ones PATH with
//                   .2, .3, ... before the extension (one file per playback).
//                   A file that cannot be written (a full disk) fails the
//                   device: health() Failed, the queue handed back, the file
//                   left with the whole buffers it got and a header that
//                   counts them
// Faults for tests (busy, stall, failing write, removal) are in audio_faults.h.
//
// Rules every output keeps:
//   - A buffer belongs to the device from a successful write() until its
//     kMsgAudioBufferDone has been posted; the caller keeps data alive and
//     unchanged until then. Buffers come back in the order they were written,
//     each exactly once.
//   - reset() posts every buffer still queued back at once (played or not) and
//     leaves the device open and empty; close() does the same and closes.
//     When reset() or close() returns, every done message has been posted.
//   - A failed write() leaves the buffer with the caller; nothing is posted.
//   - Done means the device has taken the sound: the null and capture outputs
//     when its last frame's time has come, SDL when its callback copied it
//     (SDL and the sound server still hold a period or two after that).
//   - At most 64 buffers are queued at once; more are refused.
//   - No call blocks for longer than the device takes to hand back a buffer
//     it holds (reset and close return in a few milliseconds).

#include <cstdint>
#include <memory>
#include <string>

#include "platform/message.h"

namespace platform {

enum : std::uint32_t {
    // A buffer has been played (or returned by reset/close).
    // wparam = the AudioOutput*, lparam = the AudioBuffer*.
    kMsgAudioBufferDone = 0x03BD,
};

enum : std::uint32_t {
    kAudioBufferPrepared = 0x1,  // between prepare() and unprepare()
    kAudioBufferQueued = 0x2,    // between write() and the done message being posted
    kAudioBufferDone = 0x4,      // set just before the done message is posted
};

// One buffer of interleaved little-endian PCM, owned by the caller.
struct AudioBuffer {
    const std::uint8_t* data = nullptr;
    std::uint32_t bytes = 0;  // a whole number of frames
    std::uintptr_t user = 0;  // the caller's own value, untouched by the device
    // kAudioBuffer... bits; the device sets and clears them. Read them on the
    // notification thread after the done message arrived, not while queued.
    std::uint32_t flags = 0;
};

struct AudioFormat {
    int channels = 2;
    int bits = 16;  // 16 is what every output supports
    std::uint32_t sampleRate = 44100;
};

enum class AudioHealth {
    Ok,
    Removed,  // the device disappeared (unplugged, the sound server went away)
    Failed,   // the device can no longer take sound (its capture file could not be
              // written); as with Removed, writes fail and error() says why
};

class AudioOutput {
public:
    virtual ~AudioOutput() = default;  // closes if still open
    AudioOutput(const AudioOutput&) = delete;
    AudioOutput& operator=(const AudioOutput&) = delete;

    virtual const char* name() const = 0;
    const AudioFormat& format() const { return format_; }

    // Marks the buffer ready for the device. False if data is null, bytes is
    // not a whole number of frames, or the buffer is queued.
    virtual bool prepare(AudioBuffer& buffer);
    // False (and nothing changes) while the buffer is queued.
    virtual bool unprepare(AudioBuffer& buffer);
    // Queues a prepared buffer behind the others. False if it is not
    // prepared, already queued, the device is closed, removed or failed, or the
    // device refused it; error() then says why.
    virtual bool write(AudioBuffer& buffer) = 0;
    // Hands every queued buffer back now, in order; the device stays open.
    virtual bool reset() = 0;
    // reset(), then closes. Further writes fail. True if already closed.
    virtual bool close() = 0;

    virtual AudioHealth health() const { return AudioHealth::Ok; }
    // The last failure's text (empty if none).
    virtual std::string error() const = 0;

    // Frames handed back as played since open (reset buffers not counted).
    virtual std::uint64_t framesPlayed() const = 0;

    // True for an output that plays faster than real time (the clock-paced
    // outputs at a speed factor above 1, for tests): its writer never waits
    // and must not hold a real-time priority, or it starves the machine.
    virtual bool fasterThanRealTime() const { return false; }

protected:
    explicit AudioOutput(const AudioFormat& format) : format_(format) {}
    // Sets kAudioBufferDone, clears kAudioBufferQueued and posts the message.
    void postDone(AudioBuffer& buffer, ThreadId notify);

private:
    AudioFormat format_;
};

struct AudioOpenRequest {
    unsigned deviceId = 0;  // 0: the first output device
    AudioFormat format;
    ThreadId notify = 0;  // receives kMsgAudioBufferDone; must have a message queue
};

// Opens the output chosen by COMPRESSOR_DEMO_AUDIO (read at every call), with
// the faults of audio_faults.h applied. Null with *error set when it cannot
// be opened (unknown name, device busy or missing, file not writable).
std::unique_ptr<AudioOutput> openAudioOutput(const AudioOpenRequest& request, std::string* error);

// Checks a COMPRESSOR_DEMO_AUDIO value (null or empty: the default) without
// opening anything; false with a message for the user.
bool checkAudioChoice(const char* value, std::string* error);

// The opener for "sdl", installed by the program's backend choice (the
// portable layer has no SDL in it). Without one, "sdl" fails to open.
using AudioOpener = std::unique_ptr<AudioOutput> (*)(const AudioOpenRequest& request,
                                                     std::string* error);
void installSdlAudioOpener(AudioOpener opener);

}  // namespace platform
