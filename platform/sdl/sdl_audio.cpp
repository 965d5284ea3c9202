// The SDL2 output in callback mode. Writers put buffers into a single-producer
// ring; SDL's callback takes them in order, copies them into the device's
// stream and hands each finished one back. The device starts (unpauses) once
// a period's worth is queued, so it does not begin with an underrun; it
// plays silence while the ring is empty.
//
// SDL holds the device lock while the callback runs; reset and close take it,
// so they never meet a callback half-way through a buffer. A removed device
// (unplugged, sound server gone) is no longer called back: health() asks SDL.

#include "platform/sdl/sdl_audio.h"

#include <SDL.h>

#include <array>
#include <atomic>
#include <cstring>
#include <mutex>

namespace platform::sdl {

namespace {

// SDL's subsystem counting is not thread-safe against itself.
std::mutex g_initMutex;

class SdlOutput final : public AudioOutput {
public:
    static constexpr std::uint32_t kRing = 64;

    explicit SdlOutput(const AudioOpenRequest& request)
        : AudioOutput(request.format), notify_(request.notify) {}

    ~SdlOutput() override { close(); }

    bool open(unsigned deviceId, std::string* error) {
        std::lock_guard<std::mutex> lock(g_initMutex);
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            *error = std::string("no audio: ") + SDL_GetError();
            return false;
        }
        initialised_ = true;
        SDL_AudioSpec want{};
        want.freq = static_cast<int>(format().sampleRate);
        want.format = AUDIO_S16LSB;
        want.channels = static_cast<Uint8>(format().channels);
        want.samples = 1024;
        want.callback = &SdlOutput::callback;
        want.userdata = this;
        // The device named at this index if SDL lists devices; otherwise its default.
        const char* device = nullptr;
        const int count = SDL_GetNumAudioDevices(0);
        if (count > 0 && static_cast<int>(deviceId) < count)
            device = SDL_GetAudioDeviceName(static_cast<int>(deviceId), 0);
        SDL_AudioSpec have{};
        device_ = SDL_OpenAudioDevice(device, 0, &want, &have, 0);
        if (device_ == 0) {
            *error = std::string("cannot open the audio device: ") + SDL_GetError();
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            initialised_ = false;
            return false;
        }
        periodBytes_ = static_cast<std::uint64_t>(have.samples) * frameBytes();
        return true;
    }

    const char* name() const override { return "sdl"; }

    bool write(AudioBuffer& buffer) override {
        std::lock_guard<std::mutex> lock(writeMutex_);
        if (device_ == 0) return refuse("the output is closed");
        if (health() == AudioHealth::Removed) return refuse("the output device was removed");
        if (!(buffer.flags & kAudioBufferPrepared) || (buffer.flags & kAudioBufferQueued))
            return refuse("the buffer is not prepared or already queued");
        const std::uint32_t tail = tail_.load(std::memory_order_relaxed);
        if (tail - head_.load(std::memory_order_acquire) >= kRing)
            return refuse("too many buffers queued");
        buffer.flags = (buffer.flags | kAudioBufferQueued) & ~kAudioBufferDone;
        ring_[tail % kRing] = &buffer;
        tail_.store(tail + 1, std::memory_order_release);
        pendingBytes_ += buffer.bytes;
        if (!started_ && pendingBytes_ >= periodBytes_) {
            started_ = true;
            SDL_PauseAudioDevice(device_, 0);
        }
        return true;
    }

    bool reset() override {
        std::lock_guard<std::mutex> lock(writeMutex_);
        if (device_ == 0) return true;
        returnAll();
        return true;
    }

    bool close() override {
        std::lock_guard<std::mutex> lock(writeMutex_);
        if (device_ == 0) return true;
        returnAll();
        SDL_CloseAudioDevice(device_);
        device_ = 0;
        std::lock_guard<std::mutex> init(g_initMutex);
        if (initialised_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
        initialised_ = false;
        return true;
    }

    AudioHealth health() const override {
        if (device_ == 0) return AudioHealth::Ok;
        return SDL_GetAudioDeviceStatus(device_) == SDL_AUDIO_STOPPED ? AudioHealth::Removed
                                                                      : AudioHealth::Ok;
    }

    std::string error() const override {
        std::lock_guard<std::mutex> lock(errorMutex_);
        return error_;
    }

    std::uint64_t framesPlayed() const override { return played_.load(std::memory_order_acquire); }

private:
    std::uint64_t frameBytes() const {
        return static_cast<std::uint64_t>(format().channels) * ((format().bits + 7) / 8);
    }

    bool refuse(const char* why) {
        std::lock_guard<std::mutex> lock(errorMutex_);
        error_ = why;
        return false;
    }

    // With the writer lock held: stops the callback, hands everything back,
    // and waits for a new period's worth before playing again.
    void returnAll() {
        SDL_LockAudioDevice(device_);
        std::uint32_t head = head_.load(std::memory_order_relaxed);
        const std::uint32_t tail = tail_.load(std::memory_order_acquire);
        for (; head != tail; ++head) postDone(*ring_[head % kRing], notify_);
        head_.store(head, std::memory_order_release);
        offset_ = 0;
        SDL_UnlockAudioDevice(device_);
        SDL_PauseAudioDevice(device_, 1);
        started_ = false;
        pendingBytes_ = 0;
    }

    static void callback(void* self, Uint8* stream, int length) {
        static_cast<SdlOutput*>(self)->fill(stream, static_cast<std::uint32_t>(length));
    }

    // SDL's audio thread, under the device lock.
    void fill(Uint8* stream, std::uint32_t length) {
        std::uint32_t head = head_.load(std::memory_order_relaxed);
        while (length > 0) {
            if (head == tail_.load(std::memory_order_acquire)) {
                std::memset(stream, 0, length);  // underrun: silence
                break;
            }
            AudioBuffer* buffer = ring_[head % kRing];
            const std::uint32_t left = buffer->bytes - offset_;
            const std::uint32_t take = left < length ? left : length;
            std::memcpy(stream, buffer->data + offset_, take);
            stream += take;
            length -= take;
            offset_ += take;
            if (offset_ == buffer->bytes) {
                offset_ = 0;
                ++head;
                head_.store(head, std::memory_order_release);
                played_.fetch_add(buffer->bytes / frameBytes(), std::memory_order_acq_rel);
                postDone(*buffer, notify_);
            }
        }
    }

    const ThreadId notify_;
    SDL_AudioDeviceID device_ = 0;
    bool initialised_ = false;
    std::uint64_t periodBytes_ = 0;
    std::array<AudioBuffer*, kRing> ring_{};
    std::atomic<std::uint32_t> head_{0};  // the callback's (and reset's under the device lock)
    std::atomic<std::uint32_t> tail_{0};  // the writers'
    std::uint32_t offset_ = 0;            // into the buffer at head, under the device lock
    std::mutex writeMutex_;               // writers, reset and close among themselves
    bool started_ = false;
    std::uint64_t pendingBytes_ = 0;
    std::atomic<std::uint64_t> played_{0};
    mutable std::mutex errorMutex_;
    std::string error_;
};

}  // namespace

std::unique_ptr<AudioOutput> openSdlAudio(const AudioOpenRequest& request, std::string* error) {
    auto output = std::make_unique<SdlOutput>(request);
    std::string ignored;
    if (!output->open(request.deviceId, error ? error : &ignored)) return nullptr;
    return output;
}

}  // namespace platform::sdl
