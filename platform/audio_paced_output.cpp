// The null and capture outputs: a thread of their own plays the queue at the
// format's sample rate (times a speed factor) by the clock, buffer by buffer.
// A buffer counts as played when its last frame's time has come; then the
// capture output appends it to its WAV file and the buffer is handed back.
// After an underrun the clock starts again with the next buffer, so the
// capture holds exactly the buffers played, back to back. A capture that
// cannot be written (a full disk) fails the device as a removal does:
// health() says Failed, the rest of the queue comes back at once, and every
// later write is refused.
//
//   CaptureFile     16-bit WAV whose header is rewritten after every buffer,
//                   and that never holds a buffer only in part
//   PacedOutput     the queue, the pacing thread, reset and close

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

#include "platform/audio_internal.h"

namespace platform::detail {

namespace {

using Clock = std::chrono::steady_clock;

void putLe(std::uint8_t* at, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) at[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// Written with plain descriptor calls, so that every failure is seen where it
// happens (a stream would report a full disk only at a later flush). A
// buffer is in the file only when all of it got there: a short write is cut
// back off, and the header always counts exactly the frames the file holds.
class CaptureFile {
public:
    ~CaptureFile() { finish(); }

    bool open(const std::string& path, const AudioFormat& format, std::string* error) {
        fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        if (fd_ < 0) {
            *error = "cannot create the capture file " + path + ": " + std::strerror(errno);
            return false;
        }
        format_ = format;
        if (!writeHeader()) {
            *error = "cannot write the capture file " + path + ": " + std::strerror(errno);
            finish();
            return false;
        }
        return true;
    }

    // Appends the buffer and makes the header match, so the file is complete
    // whenever the program stops. False (with the reason) when the buffer did
    // not reach the file; the file then ends with the last whole buffer.
    bool append(const AudioBuffer& buffer, std::string* error) {
        if (fd_ < 0) return false;
        const std::uint64_t after = dataBytes_ + buffer.bytes;
        if (after > 0xFFFFFFFFull - 36) {
            *error = "the capture file is full (4 GiB)";
            return false;
        }
        const off_t at = static_cast<off_t>(kHeaderBytes + dataBytes_);
        const std::uint64_t before = dataBytes_;
        bool written = writeAllAt(buffer.data, buffer.bytes, at);
        if (written) {
            dataBytes_ = after;
            written = writeHeader();
        }
        if (written) return true;
        *error = std::string("writing the capture file failed: ") + std::strerror(errno);
        // Back to the last whole buffer, which the header on disk still counts.
        dataBytes_ = before;
        if (ftruncate(fd_, at) != 0) {
            // The tail stays, but the header never counts it.
        }
        return false;
    }

    void finish() {
        if (fd_ < 0) return;
        writeHeader();
        ::close(fd_);
        fd_ = -1;
    }

private:
    static constexpr std::uint64_t kHeaderBytes = 44;

    bool writeAllAt(const std::uint8_t* data, std::size_t size, off_t at) {
        while (size > 0) {
            const ssize_t n = pwrite(fd_, data, size, at);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                if (n == 0) errno = ENOSPC;
                return false;
            }
            data += n;
            size -= static_cast<std::size_t>(n);
            at += n;
        }
        return true;
    }

    bool writeHeader() {
        std::uint8_t h[kHeaderBytes] = {'R', 'I', 'F', 'F', 0,   0,  0, 0, 'W', 'A', 'V',
                                        'E', 'f', 'm', 't', ' ', 16, 0, 0, 0,   1,   0};
        const int block = frameBytes(format_);
        putLe(h + 4, static_cast<std::uint32_t>(36 + dataBytes_), 4);
        putLe(h + 22, static_cast<std::uint32_t>(format_.channels), 2);
        putLe(h + 24, format_.sampleRate, 4);
        putLe(h + 28, format_.sampleRate * static_cast<std::uint32_t>(block), 4);
        putLe(h + 32, static_cast<std::uint32_t>(block), 2);
        putLe(h + 34, static_cast<std::uint32_t>(format_.bits), 2);
        std::memcpy(h + 36, "data", 4);
        putLe(h + 40, static_cast<std::uint32_t>(dataBytes_), 4);
        return writeAllAt(h, sizeof h, 0);
    }

    int fd_ = -1;
    AudioFormat format_;
    std::uint64_t dataBytes_ = 0;
};

class PacedOutput final : public AudioOutput {
public:
    PacedOutput(const AudioOpenRequest& request, double speed, bool capturing)
        : AudioOutput(request.format),
          notify_(request.notify),
          speed_(speed > 0 ? speed : 1.0),
          capturing_(capturing) {}

    ~PacedOutput() override { close(); }

    bool start(const char* capturePath, std::string* error) {
        if (capturePath && !capture_.open(capturePath, format(), error)) return false;
        try {
            worker_ = std::thread([this] { run(); });
        } catch (...) {
            *error = "cannot start the output thread";
            return false;
        }
        return true;
    }

    const char* name() const override { return capturing_ ? "capture" : "null"; }

    bool write(AudioBuffer& buffer) override {
        std::lock_guard<std::mutex> lock(mutex_);
        if (closed_) return refuse("the output is closed");
        if (failed_) return false;  // error() keeps the reason it failed
        if (!(buffer.flags & kAudioBufferPrepared)) return refuse("the buffer is not prepared");
        if (buffer.flags & kAudioBufferQueued) return refuse("the buffer is already queued");
        if (queue_.full()) return refuse("too many buffers queued");
        buffer.flags = (buffer.flags | kAudioBufferQueued) & ~kAudioBufferDone;
        queue_.push(&buffer);
        changed_.notify_all();
        return true;
    }

    bool reset() override {
        std::lock_guard<std::mutex> lock(mutex_);
        returnAll();
        return true;
    }

    bool close() override {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (closed_) return true;
            returnAll();
            closed_ = true;
            changed_.notify_all();
        }
        if (worker_.joinable()) worker_.join();
        capture_.finish();
        return true;
    }

    AudioHealth health() const override {
        std::lock_guard<std::mutex> lock(mutex_);
        return failed_ ? AudioHealth::Failed : AudioHealth::Ok;
    }

    std::string error() const override {
        std::lock_guard<std::mutex> lock(mutex_);
        return error_;
    }

    std::uint64_t framesPlayed() const override {
        std::lock_guard<std::mutex> lock(mutex_);
        return played_;
    }

    bool fasterThanRealTime() const override { return speed_ > 1.0; }

private:
    bool refuse(const char* why) {
        error_ = why;
        return false;
    }

    // Under the lock.
    void returnAll() {
        while (AudioBuffer* b = queue_.pop()) postDone(*b, notify_);
        headStarted_ = false;
        ++generation_;
        changed_.notify_all();
    }

    void run() {
        std::unique_lock<std::mutex> lock(mutex_);
        Clock::time_point lastEnd{};
        bool underrun = true;
        while (!closed_) {
            if (queue_.empty()) {
                underrun = true;
                changed_.wait(lock, [this] { return closed_ || !queue_.empty(); });
                continue;
            }
            AudioBuffer* head = queue_.front();
            if (!headStarted_) {
                // Back to back after the previous buffer (however late this
                // thread woke), or from now after an underrun or a reset.
                headStart_ = underrun ? Clock::now() : lastEnd;
                headStarted_ = true;
                underrun = false;
            }
            const double seconds =
                static_cast<double>(framesIn(*head, format())) / format().sampleRate / speed_;
            const auto due = headStart_ + std::chrono::duration_cast<Clock::duration>(
                                              std::chrono::duration<double>(seconds));
            const std::uint64_t generation = generation_;
            if (changed_.wait_until(lock, due,
                                    [&] { return closed_ || generation_ != generation; })) {
                underrun = true;  // reset or closed: the head is gone, the clock starts anew
                continue;
            }
            queue_.pop();
            headStarted_ = false;
            lastEnd = due;
            if (capturing_ && !capture_.append(*head, &error_)) {
                // Not played: back without being counted, and the rest with it.
                failed_ = true;
                postDone(*head, notify_);
                returnAll();
                continue;
            }
            played_ += framesIn(*head, format());
            postDone(*head, notify_);
        }
    }

    const ThreadId notify_;
    const double speed_;
    const bool capturing_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    BufferQueue queue_;
    bool closed_ = false;
    bool failed_ = false;  // the capture file could not be written
    bool headStarted_ = false;
    Clock::time_point headStart_{};
    std::uint64_t generation_ = 0;
    std::uint64_t played_ = 0;
    std::string error_;
    CaptureFile capture_;
    std::thread worker_;
};

// The n-th capture of a process goes to PATH, PATH.2.wav-style names after it,
// so that each playback of a run can be checked on its own.
std::string capturePathFor(const char* path) {
    static std::mutex mutex;
    static std::string last;
    static int count = 0;
    std::lock_guard<std::mutex> lock(mutex);
    if (last != path) {
        last = path;
        count = 0;
    }
    ++count;
    if (count == 1) return path;
    std::string p(path);
    const std::size_t slash = p.find_last_of('/');
    std::size_t dot = p.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) dot = p.size();
    return p.substr(0, dot) + "." + std::to_string(count) + p.substr(dot);
}

}  // namespace

std::unique_ptr<AudioOutput> openPacedOutput(const AudioOpenRequest& request,
                                             const char* capturePath, double speed,
                                             std::string* error) {
    auto output = std::make_unique<PacedOutput>(request, speed, capturePath != nullptr);
    const std::string path = capturePath ? capturePathFor(capturePath) : std::string();
    if (!output->start(capturePath ? path.c_str() : nullptr, error)) return nullptr;
    return output;
}

}  // namespace platform::detail
