// CWaveOut: the ring of eight buffers, the writer's wait, and the
// notification thread that frees the buffers the device hands back.
//
//   construction    buffers, headers, the notification thread
//   open / close    the device; close waits until every buffer is back
//   write           wait for a free buffer, convert, count, queue
//   bufferDone      un-prepare and free the slot

#include "audio/wave_out.h"

#include <new>

#include "audio/sample_conversion.h"
#include "platform/clock.h"
#include "platform/message_box.h"

namespace audio {

namespace {

constexpr unsigned kWaitStepMs = 5;
// close() has the device hand back every buffer at once; the notification
// thread takes a few microseconds each. This only bounds a broken thread.
constexpr unsigned kCloseDrainMs = 1000;

}  // namespace

CWaveOut::CWaveOut(std::uint32_t deviceId, std::uint16_t channels, std::uint16_t bits,
                   std::uint32_t sampleRate, std::uint32_t framesPerBuffer)
    : deviceId(deviceId),
      channels(channels),
      bits(bits),
      sampleRate(sampleRate),
      framesPerBuffer(framesPerBuffer),
      bytesPerSample(static_cast<std::uint16_t>((bits + 7) / 8)) {
    if (channels < 1 || framesPerBuffer < 1 || sampleRate < 1) return;
    const std::size_t bytes = static_cast<std::size_t>(channels) * bytesPerSample * framesPerBuffer;
    for (int i = 0; i < kBufferCount; ++i) {
        buffers[i].reset(new (std::nothrow) std::uint8_t[bytes]());
        if (!buffers[i]) return;
        headers[i].data = buffers[i].get();
        headers[i].bytes = static_cast<std::uint32_t>(bytes);
    }
    if (!thread.start([this] { notificationLoop(); })) return;
    event.wait();
    event.reset();
    threadId = thread.id();
    usable = true;
}

CWaveOut::~CWaveOut() {
    close();
    if (thread.running()) {
        platform::postThreadMessage(threadId, platform::kMsgQuit);
        event.wait();
        thread.join();
    }
}

void CWaveOut::notificationLoop() {
    platform::Message msg;
    platform::peekMessage(msg, false);  // creates this thread's queue
    event.set();
    while (platform::getMessage(msg)) {
        if (msg.message == platform::kMsgAudioBufferDone)
            bufferDone(reinterpret_cast<platform::AudioBuffer*>(msg.lparam));
    }
    event.set();
}

bool CWaveOut::open() {
    if (!usable) return false;
    if (device) close();
    queued.store(0);
    writeIndex.store(0);
    for (auto& flag : withDevice) flag.store(false);
    failed.store(Failure::None);
    cancelled.store(false);

    platform::AudioOpenRequest request;
    request.deviceId = deviceId;
    request.format.channels = channels;
    request.format.bits = bits;
    request.format.sampleRate = sampleRate;
    request.notify = threadId;
    std::string why;
    std::unique_ptr<platform::AudioOutput> opened = platform::openAudioOutput(request, &why);
    if (!opened) {
        failed.store(Failure::Busy);
        platform::showMessageBox("ERROR", failureText(Failure::Busy), platform::kMessageBoxTopMost);
        return false;
    }
    device = std::move(opened);
    returnedAtOpen = returned.load(std::memory_order_acquire);
    thread.setPriority(platform::ThreadPriority::TimeCritical);
    return true;
}

bool CWaveOut::close() {
    if (!device) return true;
    bool ok = device->reset();
    ok = device->close() && ok;
    // Every buffer's done message is posted now; wait until they are handled,
    // so that none of them meets the next open.
    const std::uint32_t start = platform::tickCount();
    while (queued.load(std::memory_order_acquire) > 0 &&
           platform::tickCount() - start < kCloseDrainMs)
        platform::sleepMs(1);
    queued.store(0);
    for (auto& flag : withDevice) flag.store(false);
    device.reset();
    thread.setPriority(platform::ThreadPriority::BelowNormal);
    return ok;
}

void CWaveOut::cancelWrites() { cancelled.store(true, std::memory_order_release); }

void CWaveOut::setStallTimeoutMs(int milliseconds) {
    stallTimeoutMs.store(milliseconds > 0 ? milliseconds : 1);
    firstStallTimeoutMs.store(milliseconds > 0 ? milliseconds : 1);
}

const char* CWaveOut::failureText(Failure failure) {
    switch (failure) {
        case Failure::None: return "";
        case Failure::Busy: return "Output-Device busy";
        case Failure::Stalled: return "Output-Device stopped responding";
        case Failure::Removed: return "Output-Device removed";
        case Failure::WriteFailed: return "Output-Device write failed";
        case Failure::Failed: return "Output-Device failed";
    }
    return "";
}

// A failed write takes the time its block would have played (less if
// cancelled), so a writer that goes on after a failure is paced, not spinning.
void CWaveOut::paceFailedWrite(std::uint64_t startedUs) const {
    const std::uint64_t blockUs =
        static_cast<std::uint64_t>(framesPerBuffer) * 1000000u / (sampleRate ? sampleRate : 1);
    for (;;) {
        if (cancelled.load(std::memory_order_acquire)) return;
        const std::uint64_t now = platform::microseconds();
        if (now - startedUs >= blockUs) return;
        const std::uint64_t leftMs = (blockUs - (now - startedUs) + 999) / 1000;
        platform::sleepMs(static_cast<unsigned>(leftMs < kWaitStepMs ? leftMs : kWaitStepMs));
    }
}

bool CWaveOut::fail(Failure why, std::uint64_t startedUs, bool pace) {
    // The first failure since open is the one to tell the user about.
    Failure expected = Failure::None;
    failed.compare_exchange_strong(expected, why);
    if (pace) paceFailedWrite(startedUs);
    return false;
}

CWaveOut::Failure CWaveOut::lostDevice() const {
    switch (device->health()) {
        case platform::AudioHealth::Ok: break;
        case platform::AudioHealth::Removed: return Failure::Removed;
        case platform::AudioHealth::Failed: return Failure::Failed;
    }
    return Failure::None;
}

bool CWaveOut::write(const float* const* in) {
    const std::uint64_t started = platform::microseconds();
    if (cancelled.load(std::memory_order_acquire)) return false;
    if (!device || !in) return fail(Failure::WriteFailed, started, true);
    const Failure already = failed.load(std::memory_order_acquire);
    if (already == Failure::Stalled || already == Failure::Removed || already == Failure::Failed)
        return fail(already, started, true);

    const bool playing = returned.load(std::memory_order_acquire) > returnedAtOpen;
    const int timeoutMs = playing ? stallTimeoutMs.load() : firstStallTimeoutMs.load();
    const std::uint32_t waitStart = platform::tickCount();
    while (queued.load(std::memory_order_acquire) >= bufferCount) {
        if (cancelled.load(std::memory_order_acquire)) return false;
        if (const Failure lost = lostDevice(); lost != Failure::None)
            return fail(lost, started, true);
        if (static_cast<int>(platform::tickCount() - waitStart) >= timeoutMs)
            return fail(Failure::Stalled, started, false);  // the wait was the pause
        platform::sleepMs(kWaitStepMs);
    }
    if (const Failure lost = lostDevice(); lost != Failure::None) return fail(lost, started, true);

    const int index = writeIndex.load(std::memory_order_relaxed);
    platform::AudioBuffer& header = headers[index];
    floatToPcm(in, channels, 0, buffers[index].get(), static_cast<std::int32_t>(framesPerBuffer),
               bits);
    header.data = buffers[index].get();
    header.bytes = static_cast<std::uint32_t>(channels) * bytesPerSample * framesPerBuffer;
    header.user = 0;
    header.flags = 0;
    if (!device->prepare(header)) return fail(Failure::WriteFailed, started, true);
    // Counted before the device has it: its done message may be handled
    // before write() returns.
    withDevice[index].store(true, std::memory_order_release);
    queued.fetch_add(1, std::memory_order_acq_rel);
    if (!device->write(header)) {
        withDevice[index].store(false, std::memory_order_release);
        queued.fetch_sub(1, std::memory_order_acq_rel);
        device->unprepare(header);
        const Failure lost = lostDevice();
        return fail(lost != Failure::None ? lost : Failure::WriteFailed, started, true);
    }
    writeIndex.store((index + 1) % bufferCount, std::memory_order_release);
    return true;
}

void CWaveOut::bufferDone(platform::AudioBuffer* header) {
    const std::ptrdiff_t index = header - headers;
    if (index < 0 || index >= kBufferCount) return;
    // Only a buffer this open handed to the device frees a slot.
    if (!withDevice[index].exchange(false, std::memory_order_acq_rel)) return;
    // The device has finished with the buffer whether or not un-preparing
    // succeeds, so its slot is freed either way.
    if (device) device->unprepare(*header);
    returned.fetch_add(1, std::memory_order_acq_rel);
    std::int32_t n = queued.load(std::memory_order_acquire);
    while (n > 0 && !queued.compare_exchange_weak(n, n - 1, std::memory_order_acq_rel)) {
    }
}

}  // namespace audio
