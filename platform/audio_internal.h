#pragma once
// Pieces the outputs of audio_output.cpp share; not for the layers above.

#include <array>
#include <cstddef>
#include <memory>
#include <string>

#include "platform/audio_faults.h"
#include "platform/audio_output.h"

namespace platform::detail {

// A fixed ring of queued buffers in write order; no allocation after construction.
// Not synchronised: its owner guards it.
class BufferQueue {
public:
    static constexpr std::size_t kCapacity = 64;
    bool empty() const { return count_ == 0; }
    bool full() const { return count_ == kCapacity; }
    std::size_t size() const { return count_; }
    AudioBuffer* front() const { return empty() ? nullptr : ring_[head_]; }
    bool push(AudioBuffer* b) {
        if (full()) return false;
        ring_[(head_ + count_) % kCapacity] = b;
        ++count_;
        return true;
    }
    AudioBuffer* pop() {
        if (empty()) return nullptr;
        AudioBuffer* b = ring_[head_];
        head_ = (head_ + 1) % kCapacity;
        --count_;
        return b;
    }

private:
    std::array<AudioBuffer*, kCapacity> ring_{};
    std::size_t head_ = 0;
    std::size_t count_ = 0;
};

// Frames in a buffer of this format (bytes / frame size).
std::uint32_t framesIn(const AudioBuffer& buffer, const AudioFormat& format);
int frameBytes(const AudioFormat& format);

// null (capturePath null) and capture outputs, paced by the clock at speed times real time.
std::unique_ptr<AudioOutput> openPacedOutput(const AudioOpenRequest& request,
                                             const char* capturePath, double speed,
                                             std::string* error);

// Wraps inner in a device that misbehaves as faults say. Faults at open
// (busy, exclusive) are handled by openAudioOutput before inner is opened.
std::unique_ptr<AudioOutput> wrapWithFaults(std::unique_ptr<AudioOutput> inner,
                                            const AudioFaults& faults, ThreadId notify);
bool anyFaultAfterOpen(const AudioFaults& faults);
// Claims the one output of an exclusive set-up; false if it is taken.
bool claimExclusiveOutput();
void releaseExclusiveOutput();

}  // namespace platform::detail
