#pragma once
// A notification thread for device tests: records every buffer-done message
// (which buffer, from which device, when) in arrival order.

#include <chrono>
#include <cstdint>
#include <mutex>
#include <vector>

#include "platform/audio_output.h"
#include "platform/clock.h"
#include "platform/thread.h"

namespace testaudio {

struct Done {
    platform::AudioBuffer* buffer;
    std::uint64_t atUs;
};

class DoneRecorder {
public:
    DoneRecorder() {
        thread_.start([this] {
            platform::Message msg;
            platform::peekMessage(msg, false);
            ready_.set();
            while (platform::getMessage(msg)) {
                if (msg.message != platform::kMsgAudioBufferDone) continue;
                std::lock_guard<std::mutex> lock(mutex_);
                done_.push_back({reinterpret_cast<platform::AudioBuffer*>(msg.lparam),
                                 platform::microseconds()});
            }
        });
        ready_.wait();
    }
    ~DoneRecorder() {
        platform::postThreadMessage(thread_.id(), platform::kMsgQuit);
        thread_.join();
    }

    platform::ThreadId id() const { return thread_.id(); }

    std::vector<Done> done() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return done_;
    }
    std::size_t count() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return done_.size();
    }
    // Waits up to timeoutMs until at least n messages arrived.
    bool waitFor(std::size_t n, int timeoutMs = 5000) const {
        const std::uint32_t start = platform::tickCount();
        while (count() < n) {
            if (static_cast<int>(platform::tickCount() - start) > timeoutMs) return false;
            platform::sleepMs(1);
        }
        return true;
    }

private:
    platform::Thread thread_;
    platform::ManualResetEvent ready_;
    mutable std::mutex mutex_;
    std::vector<Done> done_;
};

// Buffers of 16-bit stereo frames whose samples count up from a start value,
// so the order of what was played can be read back.
struct TestBuffers {
    TestBuffers(int count, std::uint32_t frames) : data(count), headers(count) {
        std::int16_t value = 1;
        for (int i = 0; i < count; ++i) {
            data[i].resize(frames * 2);
            for (auto& s : data[i]) s = value++;
            headers[i].data = reinterpret_cast<const std::uint8_t*>(data[i].data());
            headers[i].bytes = frames * 4;
            headers[i].user = static_cast<std::uintptr_t>(i);
        }
    }
    std::vector<std::vector<std::int16_t>> data;
    std::vector<platform::AudioBuffer> headers;
};

}  // namespace testaudio
