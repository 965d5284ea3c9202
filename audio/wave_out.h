#pragma once
// CWaveOut: plays float blocks on the output device through a ring of eight
// 16-bit PCM buffers. write() converts a block into the next free buffer and
// queues it; the notification thread takes the device's buffer-done messages
// and frees the buffers. With all eight queued, write() waits, which paces the
// writer to the device's clock and bounds the latency to eight blocks.
//
// Threads: one thread constructs and destroys; open(), write() and close()
// come from one thread at a time (the player's); cancelWrites() and the
// queries from any thread; bufferDone() runs on the notification thread,
// which is time-critical while the device is open.
//
// Counting: queued is raised before a buffer goes to the device and lowered
// again if the device refuses it, so a buffer that finishes at once can never
// be missed. A returned buffer frees its slot even if un-preparing it fails.
//
// Waits end: write()'s wait for a free buffer ends when a buffer comes back,
// on cancelWrites(), when the device is removed, or after the stall time-out
// (the device then counts as stalled; the first buffer after open gets
// longer). A write() that fails takes at least one block's time before
// returning false, so a writer that simply goes on does not spin. A stalled, removed or failed
// device fails every later write() at once (paced as said) until close() and a new open();
// failure() says why, once per open, for the caller to show.

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/audio_output.h"
#include "platform/thread.h"

namespace audio {

class CWaveOut {
public:
    static constexpr int kBufferCount = 8;
    static constexpr int kDefaultStallTimeoutMs = 2000;
    // Until the first buffer after open comes back: an idle sound server may
    // take about two seconds to start a new stream.
    static constexpr int kDefaultFirstStallTimeoutMs = 5000;

    enum class Failure {
        None,
        Busy,         // open() failed ("Output-Device busy")
        Stalled,      // no buffer came back within the stall time-out
        Removed,      // the device disappeared while playing
        WriteFailed,  // the device refused a buffer
        Failed,       // the device broke down while playing (its capture file
                      // could not be written)
    };

    // The device is not opened yet. channels 1 or 2, bits 16 (the device
    // format); isUsable() is false if the buffers or the thread could not be made.
    CWaveOut(std::uint32_t deviceId, std::uint16_t channels, std::uint16_t bits,
             std::uint32_t sampleRate, std::uint32_t framesPerBuffer);
    CWaveOut(const CWaveOut&) = delete;
    CWaveOut& operator=(const CWaveOut&) = delete;
    // close(), then ends the notification thread.
    ~CWaveOut();

    bool isUsable() const { return usable; }

    // Opens the device (see platform/audio_output.h for the choice). On
    // failure shows "Output-Device busy" (caption "ERROR", top-most) and
    // returns false. On success the ring is empty and the notification thread
    // runs time-critical. Opening again while open closes first.
    bool open();
    // Converts in[0 .. channels-1][0 .. framesPerBuffer-1] into the next
    // buffer and queues it (samples clipped to full scale). See above for
    // when it waits and when it fails.
    bool write(const float* const* in);
    // Returns every queued buffer (queued drops to 0 before it returns) and
    // closes the device. False if the reset or the close failed (the device
    // counts as closed anyway). True at once without an open device.
    bool close();

    // Any thread: the wait in write() ends now and every write() fails at
    // once (without pacing) until the next open().
    void cancelWrites();
    // How long write() waits for a buffer before the device counts as
    // stalled, for the first buffer after open as for every later one.
    void setStallTimeoutMs(int milliseconds);

    bool isOpen() const { return device != nullptr; }
    int queuedBuffers() const { return queued.load(std::memory_order_acquire); }
    // Why the device failed since the last open (None while it plays).
    Failure failure() const { return failed.load(std::memory_order_acquire); }
    // The open device's own account of its last failure (empty without one);
    // not while write() may run.
    std::string deviceError() const { return device ? device->error() : std::string(); }
    // The user's message for failure(): "Output-Device busy", "Output-Device
    // stopped responding", "Output-Device removed", "Output-Device write
    // failed"; empty for None.
    static const char* failureText(Failure failure);
    // The open device plays faster than real time (see platform::AudioOutput).
    bool fasterThanRealTime() const { return device && device->fasterThanRealTime(); }
    // Buffers handed back by the device since construction (any cause).
    std::uint64_t buffersReturned() const { return returned.load(std::memory_order_acquire); }
    platform::ThreadId notificationThread() const { return threadId; }

    // The notification thread's handling of one returned buffer.
    void bufferDone(platform::AudioBuffer* header);

private:
    void notificationLoop();
    bool fail(Failure why, std::uint64_t startedUs, bool pace);
    // Removed or Failed when the device's health says it can no longer play, else None.
    Failure lostDevice() const;
    void paceFailedWrite(std::uint64_t startedUs) const;

    std::uint32_t deviceId;
    std::uint16_t channels;
    std::uint16_t bits;
    std::uint32_t sampleRate;
    std::uint32_t framesPerBuffer;
    std::uint16_t bytesPerSample;
    std::uint16_t bufferCount = kBufferCount;
    std::unique_ptr<std::uint8_t[]> buffers[kBufferCount];
    platform::AudioBuffer headers[kBufferCount];
    platform::Thread thread;
    platform::ManualResetEvent event;
    platform::ThreadId threadId = 0;
    std::unique_ptr<platform::AudioOutput> device;
    std::atomic<std::int32_t> queued{0};
    std::atomic<std::int32_t> writeIndex{0};

    std::atomic<Failure> failed{Failure::None};
    std::atomic<bool> cancelled{false};
    std::atomic<int> stallTimeoutMs{kDefaultStallTimeoutMs};
    std::atomic<int> firstStallTimeoutMs{kDefaultFirstStallTimeoutMs};
    std::atomic<std::uint64_t> returnedAtOpen{0};  // returned when the device was opened
    std::atomic<std::uint64_t> returned{0};
    // Set per buffer while it is with the device: a done message for a buffer
    // that is not (a stale one from an earlier open) is ignored.
    std::atomic<bool> withDevice[kBufferCount] = {};
    bool usable = false;
};

}  // namespace audio
