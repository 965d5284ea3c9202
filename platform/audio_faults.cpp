// Faults on demand: the settings (code or environment) and the device that
// wraps a real output and misbehaves as told.
//
//   settings           setAudioFaults, the environment form
//   FaultyOutput       stall, failing write, removal, failing unprepare,
//                      finishing inside write, the exclusive device

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>

#include "platform/audio_internal.h"
#include "platform/clock.h"

namespace platform {

namespace {

// Decides which audio faults are in force and acts them out around a real output. Faults set in
// code win over the environment variable, which is otherwise parsed anew at each call.
// FaultyOutput counts the buffers it passes on and, once a limit is reached, holds them back,
// refuses them or reports the device removed. One mutex guards its counters and queue; a second
// serves the finish-in-write handshake, so unprepare can answer while write waits.
std::mutex g_faultsMutex;
// Empty means nothing was set in code. A stored value without faults is different: it keeps the
// environment from being consulted.
std::optional<AudioFaults> g_faults;
// 0 while the exclusive output is free, 1 while it is claimed.
std::atomic<int> g_exclusiveOpen{0};

bool parseCount(const char* text, int* out) {
    char* end = nullptr;
    const long v = std::strtol(text, &end, 10);
    // Rejects empty text, trailing characters as in "5x", negative numbers and anything above
    // 1000000000, which still fits an int. A number too large for long is clamped by strtol and
    // fails the same limit. *out is written only on success.
    if (end == text || *end != '\0' || v < 0 || v > 1000000000L) return false;
    *out = static_cast<int>(v);
    return true;
}

}  // namespace

void setAudioFaults(const AudioFaults& faults) {
    std::lock_guard<std::mutex> lock(g_faultsMutex);
    g_faults = faults;
}

void clearAudioFaults() {
    std::lock_guard<std::mutex> lock(g_faultsMutex);
    g_faults.reset();
}

AudioFaults currentAudioFaults() {
    {
        std::lock_guard<std::mutex> lock(g_faultsMutex);
        if (g_faults) return *g_faults;
    }
    AudioFaults faults;
    if (const char* env = std::getenv("COMPRESSOR_DEMO_AUDIO_FAULTS")) {
        std::string error;
        if (!parseAudioFaults(env, &faults, &error)) {
            std::fprintf(stderr, "COMPRESSOR_DEMO_AUDIO_FAULTS: %s\n", error.c_str());
            // One bad item drops the whole setting, so a misspelt list runs without faults and not
            // with half of them.
            return AudioFaults{};
        }
    }
    return faults;
}

bool parseAudioFaults(const char* text, AudioFaults* faults, std::string* error) {
    // Filled separately and copied out only at the end, so a failed parse leaves the caller's
    // settings as they were.
    AudioFaults f;
    std::string all(text ? text : "");
    std::size_t at = 0;
    // For "busy,speed=2" the length is 12: the first item ends at 4, the second runs from 5 to 12,
    // and at becomes 13, which ends the loop. Empty text or a trailing comma gives an empty item,
    // which is skipped.
    while (at <= all.size()) {
        std::size_t comma = all.find(',', at);
        if (comma == std::string::npos) comma = all.size();
        const std::string item = all.substr(at, comma - at);
        at = comma + 1;
        if (item.empty()) continue;
        const std::size_t eq = item.find('=');
        const std::string key = item.substr(0, eq);
        const std::string value = eq == std::string::npos ? std::string() : item.substr(eq + 1);
        bool ok = true;
        // Flags take no value, so "busy=1" matches no branch and is reported as malformed.
        if (key == "busy" && eq == std::string::npos) {
            f.busy = true;
        } else if (key == "exclusive" && eq == std::string::npos) {
            f.exclusive = true;
        } else if (key == "fail-unprepare" && eq == std::string::npos) {
            f.failUnprepare = true;
        } else if (key == "finish-in-write" && eq == std::string::npos) {
            f.finishInWrite = true;
        } else if (key == "stall-after") {
            // Without an equals sign the value is empty, and parseCount rejects it.
            ok = parseCount(value.c_str(), &f.stallAfter);
        } else if (key == "fail-write-after") {
            ok = parseCount(value.c_str(), &f.failWriteAfter);
        } else if (key == "remove-after") {
            ok = parseCount(value.c_str(), &f.removeAfter);
        } else if (key == "speed") {
            char* end = nullptr;
            f.speed = std::strtod(value.c_str(), &end);
            // The whole value must be a number above 0 and at most 1000. NaN and infinity fail
            // too, and removedLocked can divide by the result.
            ok = end != value.c_str() && *end == '\0' && f.speed > 0 && f.speed <= 1000;
        } else {
            ok = false;
        }
        if (!ok) {
            if (error) *error = "unknown or malformed item '" + item + "'";
            return false;
        }
    }
    *faults = f;
    return true;
}

namespace detail {

bool claimExclusiveOutput() {
    int expected = 0;
    // The exchange succeeds only from 0 to 1, so of two threads asking at once just one gets the
    // output.
    return g_exclusiveOpen.compare_exchange_strong(expected, 1);
}

void releaseExclusiveOutput() { g_exclusiveOpen.store(0); }

// A negative count means that fault is off. busy and speed do not count here on their own.
bool anyFaultAfterOpen(const AudioFaults& f) {
    return f.exclusive || f.stallAfter >= 0 || f.failWriteAfter >= 0 || f.removeAfter >= 0 ||
           f.failUnprepare || f.finishInWrite;
}

namespace {

class FaultyOutput final : public AudioOutput {
public:
    // The base class is initialised before the members, so the format is read while inner still
    // holds the output.
    FaultyOutput(std::unique_ptr<AudioOutput> inner, const AudioFaults& faults, ThreadId notify)
        : AudioOutput(inner->format()),
          inner_(std::move(inner)),
          faults_(faults),
          notify_(notify),
          exclusive_(faults.exclusive) {}

    // close() does nothing the second time, so an output already closed by its user can be
    // destroyed as well.
    ~FaultyOutput() override { close(); }

    const char* name() const override { return inner_->name(); }

    bool prepare(AudioBuffer& buffer) override { return inner_->prepare(buffer); }

    bool unprepare(AudioBuffer& buffer) override {
        if (faults_.finishInWrite) {
            std::lock_guard<std::mutex> lock(handBackMutex_);
            // Clearing the pointer is the signal write() waits for. Un-preparing a different
            // buffer does not wake it.
            if (handedBack_ == &buffer) {
                handedBack_ = nullptr;
                handled_.notify_all();
            }
        }
        // Comes after the handshake, so a failing unprepare still releases a waiting write().
        if (faults_.failUnprepare) {
            std::lock_guard<std::mutex> lock(mutex_);
            error_ = "unprepare failed (injected)";
            return false;
        }
        return inner_->unprepare(buffer);
    }

    bool write(AudioBuffer& buffer) override {
        std::unique_lock<std::mutex> lock(mutex_);
        if (closed_) return refuse("the output is closed");
        if (removedLocked()) return refuse("the output device was removed (injected)");
        // With a limit of 3, three writes pass and the fourth is refused, as writes_ grows only
        // after these checks.
        if (faults_.failWriteAfter >= 0 && writes_ >= faults_.failWriteAfter)
            return refuse("write failed (injected)");
        if (!(buffer.flags & kAudioBufferPrepared) || (buffer.flags & kAudioBufferQueued))
            return refuse("the buffer is not prepared or already queued");
        ++writes_;
        // Held buffers do not raise forwarded_, so once the limit is reached each later buffer is
        // held as well. With a limit of 2 the third buffer is the first to stay, until reset or
        // close.
        const bool holdBack = (faults_.stallAfter >= 0 && forwarded_ >= faults_.stallAfter) ||
                              (faults_.removeAfter >= 0 && forwarded_ >= faults_.removeAfter);
        if (holdBack) {
            if (held_.full()) return refuse("too many buffers queued");
            // Marked here because the inner output never sees this buffer.
            buffer.flags |= kAudioBufferQueued;
            held_.push(&buffer);
            return true;
        }
        if (faults_.finishInWrite) {
            // Handed back before write returns, and the receiver handles it
            // first, as on a device much faster than its writer: write waits
            // until the receiver un-prepares the buffer (however loaded the
            // machine), or a while for a receiver that never does.
            buffer.flags |= kAudioBufferQueued;
            ++forwarded_;
            forwardedFrames_ += framesIn(buffer, format());
            // Locked before the buffer is posted, so the receiver cannot clear the pointer before
            // the wait has begun.
            std::unique_lock<std::mutex> hand(handBackMutex_);
            handedBack_ = &buffer;
            postDone(buffer, notify_);
            // Released before waiting, so the receiver can call methods that need mutex_,
            // including an unprepare told to fail.
            lock.unlock();
            // The condition looks at the pointer, so a spurious wakeup does not end the wait;
            // after 200 ms write returns anyway.
            handled_.wait_for(hand, std::chrono::milliseconds(kHandBackWaitMs),
                              [&] { return handedBack_ != &buffer; });
            handedBack_ = nullptr;
            return true;
        }
        if (!inner_->write(buffer)) return refuse(inner_->error().c_str());
        ++forwarded_;
        forwardedFrames_ += framesIn(buffer, format());
        return true;
    }

    bool reset() override {
        std::lock_guard<std::mutex> lock(mutex_);
        return resetLocked();
    }

    bool close() override {
        std::lock_guard<std::mutex> lock(mutex_);
        if (closed_) return true;
        // Hands the held buffers back to the receiver before the device goes away.
        resetLocked();
        closed_ = true;
        const bool ok = inner_->close();
        // closed_ ensures this runs once. A second release could free a claim that another output
        // has made since.
        if (exclusive_) releaseExclusiveOutput();
        return ok;
    }

    AudioHealth health() const override {
        std::lock_guard<std::mutex> lock(mutex_);
        return removedLocked() ? AudioHealth::Removed : inner_->health();
    }

    std::string error() const override {
        std::lock_guard<std::mutex> lock(mutex_);
        // Once this wrapper has recorded an error, that text is returned in preference to the
        // inner output's.
        return error_.empty() ? inner_->error() : error_;
    }

    std::uint64_t framesPlayed() const override {
        std::lock_guard<std::mutex> lock(mutex_);
        // With finish-in-write the inner output gets no buffers and its count stands still, so
        // frames handed back count as played.
        return faults_.finishInWrite ? forwardedFrames_ : inner_->framesPlayed();
    }

    bool fasterThanRealTime() const override { return inner_->fasterThanRealTime(); }

private:
    bool refuse(const char* why) {
        error_ = why;
        return false;
    }

    // The device disappears while it plays the buffer after the last one it
    // hands back: one buffer's time after that one came back (seen at the
    // first look after it), with the rest still queued in it.
    bool removedLocked() const {
        if (faults_.removeAfter < 0 || forwarded_ < faults_.removeAfter) return false;
        if (faults_.finishInWrite) return true;
        // The device is still playing what was passed on, so the last buffer is not back yet.
        if (inner_->framesPlayed() < forwardedFrames_) return false;
        const std::uint64_t now = microseconds();
        // 0 means the clock has not started. The field is mutable because health() is const and
        // may be the first to look.
        if (lastBackUs_ == 0) lastBackUs_ = now;
        // The average length of the forwarded buffers in microseconds. Four buffers with 4410
        // frames in all, at 44100 Hz and speed 2, give 1e6 * 4410 / 4 / 44100 / 2 = 12500.
        const double bufferUs = 1e6 * static_cast<double>(forwardedFrames_) / forwarded_ /
                                format().sampleRate / faults_.speed;
        return static_cast<double>(now - lastBackUs_) >= bufferUs;
    }

    bool resetLocked() {
        const bool ok = inner_->reset();  // its buffers were written before the held ones
        while (AudioBuffer* b = held_.pop()) postDone(*b, notify_);
        return ok;
    }

    std::unique_ptr<AudioOutput> inner_;
    const AudioFaults faults_;
    const ThreadId notify_;
    const bool exclusive_;
    mutable std::mutex mutex_;
    // finish-in-write: the buffer write() waits to see un-prepared.
    static constexpr int kHandBackWaitMs = 200;
    std::mutex handBackMutex_;
    std::condition_variable handled_;
    AudioBuffer* handedBack_ = nullptr;
    BufferQueue held_;
    int writes_ = 0;
    int forwarded_ = 0;
    std::uint64_t forwardedFrames_ = 0;
    mutable std::uint64_t lastBackUs_ = 0;
    bool closed_ = false;
    std::string error_;
};

}  // namespace

// Takes ownership of the inner output. The thread in notify is told of buffers that the wrapper
// itself hands back.
std::unique_ptr<AudioOutput> wrapWithFaults(std::unique_ptr<AudioOutput> inner,
                                            const AudioFaults& faults, ThreadId notify) {
    return std::make_unique<FaultyOutput>(std::move(inner), faults, notify);
}

}  // namespace detail

}  // namespace platform
