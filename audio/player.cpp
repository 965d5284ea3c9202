#include "audio/player.h"

// Contents: shared state, audio thread, construction, GUI-side hand-over, opening and checking,
// operations.

#include <algorithm>
#include <cstring>
#include <thread>
#include <vector>

#include "audio/audio_paths.h"
#include "audio/played_effect.h"
#include "audio/wave_file.h"
#include "audio/wave_out.h"
#include "dsp/ring_buffer.h"
#include "platform/clock.h"
#include "platform/file_dialog.h"
#include "platform/message_box.h"
#include "platform/thread.h"

namespace audio {
namespace {

constexpr int kIdle = int(CPlayer::State::Idle);
constexpr int kRequested = int(CPlayer::State::Requested);
constexpr int kStarting = int(CPlayer::State::Starting);
constexpr int kRunning = int(CPlayer::State::Running);
constexpr int kEnded = int(CPlayer::State::Ended);

void showError(const char* text) {
    platform::showMessageBox("ERROR", text, platform::kMessageBoxOk);
}

// The Open dialog's last choice, kept for the next dialog (process-wide).
std::string g_lastChoice;

}  // namespace

// ---- shared state -------------------------------------------------------------------------------
struct CPlayer::Shared {
    std::atomic<int> state{kIdle};
    std::atomic<int> alive{1};
    std::atomic<int> bypass{0};
    platform::ManualResetEvent answer;    // started; acknowledged a cancel
    platform::ManualResetEvent finished;  // the audio thread has ended
    platform::ManualResetEvent wake;  // cuts the audio thread's pauses short (see sleepUntilWoken)

    // Where the audio thread reports a playback it ended itself.
    std::atomic<platform::WindowHandle> notifyWindow{nullptr};
    std::atomic<std::uint32_t> notifyMessage{0};

    // The playback, set up by the GUI thread while Idle (see player.h).
    CPlayedEffect* effect = nullptr;
    std::unique_ptr<CWaveFile> reader;
    std::unique_ptr<CWaveOut> device;
    std::int32_t channels = 2;
    std::int64_t declaredFrames = 0;  // the "data" chunk's frames, as opened
    std::int64_t loopBlocks = 0;      // the block count after which playback starts over
    std::atomic<std::int32_t> frames{0};
    std::atomic<std::int32_t> latency{0};
    dsp::CRingBuffer dry{2, 0, kMaxBlockFrames};

    // The audio thread's own.
    std::vector<float> store = std::vector<float>(6 * std::size_t(kMaxBlockFrames), 0.0f);
    bool firstStart = true;
    PlayerTiming timing;
};

// ---- audio thread -------------------------------------------------------------------------------

namespace {

using Shared = CPlayer::Shared;

// The audio thread's sleep: up to ms, or until the GUI thread sets wake.
// The audio thread takes the wake itself: left set, every later sleep would
// return at once and the time-critical thread would spin until the GUI
// thread reset it, which on a machine with few cores may not get to run
// while it spins. The caller checks the state again after it, and the GUI
// thread changes the state before it sets wake, so no change is missed.
void sleepUntilWoken(Shared& s, int ms) {
    if (s.wake.wait(ms)) s.wake.reset();
}

// Waits up to ms, ending early once wanted() is false.
template <typename Wanted>
void pause(Shared& s, int ms, Wanted wanted) {
    const std::uint64_t end = platform::microseconds() + std::uint64_t(std::max(ms, 0)) * 1000;
    while (wanted()) {
        const std::uint64_t now = platform::microseconds();
        if (now >= end) return;
        sleepUntilWoken(s, int(std::min<std::uint64_t>((end - now + 999) / 1000, 50)));
    }
}

// One block: read (never past the declared frames), delay the dry copy, process, queue.
// Returns false when the device failed while the playback was still wanted.
bool playBlock(Shared& s, std::int64_t& counter) {
    const std::int32_t frames = s.frames.load(std::memory_order_relaxed);
    float* base = s.store.data();
    float* input[2] = {base, base + CPlayer::kMaxBlockFrames};
    float* processed[2] = {base + 2 * CPlayer::kMaxBlockFrames,
                           base + 3 * CPlayer::kMaxBlockFrames};
    float* delayed[2] = {base + 4 * CPlayer::kMaxBlockFrames, base + 5 * CPlayer::kMaxBlockFrames};

    const std::int64_t at = std::int64_t(frames) * counter;
    const std::int32_t fromFile =
        std::int32_t(std::clamp<std::int64_t>(s.declaredFrames - at, 0, frames));
    if (fromFile > 0) s.reader->readAt(at, input, 0, fromFile);
    for (int c = 0; c < 2; ++c)
        std::fill(input[c] + (c < s.channels ? fromFile : 0), input[c] + frames, 0.0f);
    ++counter;
    if (s.channels == 1) std::memcpy(input[1], input[0], sizeof(float) * std::size_t(frames));

    s.dry.process(input, 0, delayed, 0, frames);
    s.effect->process(input, processed, frames);
    const bool bypass = s.bypass.load(std::memory_order_relaxed) != 0;
    const bool written = s.device->write(bypass ? delayed : processed);

    if (counter > s.loopBlocks) counter = 0;
    if (written) return true;
    // A failed write after a cancel is the cancel's doing, not the device's.
    return s.state.load(std::memory_order_acquire) != kRunning;
}

// Time-critical for a device that paces the thread; normal for one faster
// than real time, on which the thread is busy all the time and would starve
// every other thread of a machine with few cores.
void setPriorityFor(const CWaveOut& device, bool& timeCritical) {
    const bool wanted = !device.fasterThanRealTime();
    if (wanted == timeCritical) return;
    platform::setCurrentThreadPriority(wanted ? platform::ThreadPriority::TimeCritical
                                              : platform::ThreadPriority::Normal);
    timeCritical = wanted;
}

void audioThread(std::shared_ptr<Shared> shared) {
    Shared& s = *shared;
    platform::setCurrentThreadPriority(platform::ThreadPriority::TimeCritical);
    bool timeCritical = true;
    s.answer.set();
    pause(s, s.timing.threadStartMs, [&] { return s.alive.load() != 0; });

    std::int64_t counter = 0;
    bool inPlayback = false;  // between taking a request and letting go
    while (s.alive.load(std::memory_order_acquire)) {
        int state = s.state.load(std::memory_order_acquire);
        if (state == kRequested) {
            if (!s.state.compare_exchange_strong(state, kStarting, std::memory_order_acq_rel))
                continue;
            inPlayback = true;
            counter = 0;
            setPriorityFor(*s.device, timeCritical);
            if (s.firstStart) {
                s.firstStart = false;
                pause(s, s.timing.firstStartMs,
                      [&] { return s.alive.load() && s.state.load() == kStarting; });
            }
            int starting = kStarting;
            s.state.compare_exchange_strong(starting, kRunning, std::memory_order_acq_rel);
            continue;
        }
        if (state == kRunning) {
            if (playBlock(s, counter)) continue;
            int running = kRunning;
            if (s.state.compare_exchange_strong(running, kEnded, std::memory_order_acq_rel)) {
                // From here on the playback is the GUI thread's again.
                inPlayback = false;
                if (platform::WindowHandle w = s.notifyWindow.load())
                    platform::postMessage(w, s.notifyMessage.load());
            }
            continue;
        }
        if (inPlayback) {  // cancelled: let go and say so
            inPlayback = false;
            s.answer.set();
        }
        sleepUntilWoken(s, s.timing.idlePollMs);
    }
    if (inPlayback) s.answer.set();
    s.finished.set();
}

}  // namespace

// ---- construction -------------------------------------------------------------------------------
CPlayer::CPlayer(CPlayedEffect* playedEffect, const PlayerTiming& playerTiming)
    : shared(std::make_shared<Shared>()), effect(playedEffect), timing(playerTiming) {
    shared->timing = timing;
    shared->effect = effect;
    if (timing.answerTimeoutMs <= 0) timing.answerTimeoutMs = 1;
    if (!timing.startThread) return;
    try {
        thread = std::thread(audioThread, shared);
    } catch (...) {
        return;
    }
    if (!shared->answer.wait(timing.answerTimeoutMs)) {
        shared->alive.store(0);
        thread.detach();
        return;
    }
    shared->answer.reset();
    threadOk = true;
}

CPlayer::~CPlayer() {
    cancelPlayback();
    if (playing && !hung && effect) effect->suspend();
    if (thread.joinable()) {
        shared->alive.store(0, std::memory_order_release);
        shared->wake.set();
        if (shared->finished.wait(timing.answerTimeoutMs))
            thread.join();
        else
            thread.detach();  // it keeps the shared state (and what it plays) alive
    }
    if (!hung) releasePlayback();
}

// ---- GUI-side hand-over -------------------------------------------------------------------------
bool CPlayer::cancelPlayback() {
    if (!threadOk) return false;
    Shared& s = *shared;
    if (hung) {
        if (!s.answer.isSet()) return false;
        hung = false;  // it answered late; the playback is ours again
    }
    s.answer.reset();
    const int previous = s.state.exchange(kIdle, std::memory_order_acq_rel);
    if (previous == kStarting || previous == kRunning) {
        if (s.device) s.device->cancelWrites();
        s.wake.set();
        const bool answered = s.answer.wait(timing.answerTimeoutMs);
        // Reset either way (the audio thread also takes it when it wakes).
        s.wake.reset();
        if (!answered) {
            hung = true;
            return false;
        }
    }
    return true;
}

void CPlayer::releasePlayback() {
    shared->device.reset();  // closes it
    shared->reader.reset();
}

bool CPlayer::startPlayback(bool resumeEffect) {
    Shared& s = *shared;
    EffectDescriptor* d = effect ? effect->effectDescriptor() : nullptr;
    if (!openAndCheck() || !d || !d->dispatch) {
        releasePlayback();
        return false;
    }
    // Block size first, then the rate: the engine is rebuilt for this block
    // here, never on the audio thread; the latency is read once it stands.
    d->dispatch(d, EFFECT_SET_BLOCK_SIZE, 0, s.frames.load(), nullptr, 0.0f);
    d->dispatch(d, EFFECT_SET_SAMPLE_RATE, 0, 0, nullptr, float(sampleRate));
    if (resumeEffect) effect->resume();
    const std::int32_t latency = std::max<std::int32_t>(0, d->latency);
    s.dry.setDelay(latency);  // may allocate: here, while the audio thread is idle
    s.latency.store(latency);
    if (!s.device->open()) {  // it showed "Output-Device busy"
        releasePlayback();
        return false;
    }
    s.state.store(kRequested, std::memory_order_release);
    playing = true;
    return true;
}

// ---- opening and checking -----------------------------------------------------------------------
bool CPlayer::openAndCheck() {
    Shared& s = *shared;
    auto reader = std::make_unique<CWaveFile>(path_.c_str(), kReaderFrames);
    if (!reader->isOpen()) return false;  // the reader said why (or the file is missing)
    channels = reader->getChannels();
    if (channels != 1 && channels != 2) {
        showError("No Mono or Stereo File");
        return false;
    }
    bits = reader->getBits();
    if (bits < 8 || bits > 24) {
        showError("No 8 to 24 Bit Wavefile");
        return false;
    }
    const double rate = reader->getSampleRate();
    if (rate != 44100.0 && rate != 48000.0) {
        showError("No 44.1 kHz or 48 kHz Wavefile");
        return false;
    }
    sampleRate = std::int32_t(rate);
    const std::int32_t frames = (sampleRate / 100) * 4;
    auto device =
        std::make_unique<CWaveOut>(0, 2, 16, std::uint32_t(sampleRate), std::uint32_t(frames));
    if (!device->isUsable()) return false;
    if (timing.stallTimeoutMs > 0) device->setStallTimeoutMs(timing.stallTimeoutMs);
    s.declaredFrames = reader->getTotalFrames();
    lengthSeconds = s.declaredFrames / sampleRate;
    const std::int64_t perSecond = sampleRate / frames;  // 25
    s.loopBlocks = std::min<std::int64_t>(15 * perSecond, (lengthSeconds + 1) * perSecond);
    s.channels = channels;
    s.frames.store(frames);
    s.reader = std::move(reader);
    s.device = std::move(device);
    return true;
}

// ---- operations ---------------------------------------------------------------------------------
bool CPlayer::loadFile(const char* file) {
    if (!threadOk || !file) return false;
    checkEnded();  // a playback that ended by itself is reported before anything else
    if (!cancelPlayback()) return false;
    releasePlayback();
    playing = false;
    path_ = file[0] == '/' ? std::string(file) : findDemoPath(file);
    havePath = true;
    return startPlayback(false);
}

bool CPlayer::openWithDialog() {
    if (!threadOk) return false;
    platform::OpenFileRequest request;
    request.filterName = "Wave-Datei (*.wav)";
    request.pattern = "*.wav";
    request.initialFolder = findDemoPath(".\\Audio\\Larkspur");
    request.initialFile = g_lastChoice;
    const std::optional<std::string> chosen = platform::showOpenFileDialog(request);
    if (!chosen) return false;
    g_lastChoice = *chosen;
    checkEnded();
    if (!cancelPlayback()) return false;
    releasePlayback();
    playing = false;
    path_ = *chosen;
    havePath = true;
    return startPlayback(false);
}

bool CPlayer::play() {
    if (!threadOk) return false;
    checkEnded();
    if (playing) return false;
    if (!cancelPlayback()) return false;
    if (!havePath) {
        showError("No open Wavefile");
        return false;
    }
    releasePlayback();
    return startPlayback(true);
}

bool CPlayer::stop() {
    if (!threadOk || !playing) return false;
    if (checkEnded()) return true;
    if (!cancelPlayback()) return false;
    // Only now, with the audio thread out of its last block.
    if (effect) effect->suspend();
    releasePlayback();
    playing = false;
    return true;
}

void CPlayer::setBypass(bool on) { shared->bypass.store(on ? 1 : 0, std::memory_order_relaxed); }

void CPlayer::setChunk(const void* data, std::int32_t size) {
    EffectDescriptor* d = effect ? effect->effectDescriptor() : nullptr;
    if (!d || !d->dispatch || !data || size <= 0) return;
    d->dispatch(d, EFFECT_SET_CHUNK, 1, size, const_cast<void*>(data), 0.0f);
}

void CPlayer::setEndNotification(platform::WindowHandle window, std::uint32_t message) {
    shared->notifyMessage.store(message);
    shared->notifyWindow.store(window);
}

bool CPlayer::checkEnded() {
    if (!threadOk || shared->state.load(std::memory_order_acquire) != kEnded) return false;
    const CWaveOut::Failure why =
        shared->device ? shared->device->failure() : CWaveOut::Failure::WriteFailed;
    // A device that broke down says why (a full disk under the capture file).
    const std::string detail = why == CWaveOut::Failure::Failed && shared->device
                                   ? shared->device->deviceError()
                                   : std::string();
    cancelPlayback();  // Ended -> Idle; nothing to wait for
    if (effect) effect->suspend();
    releasePlayback();
    playing = false;
    const char* text = CWaveOut::failureText(why);
    std::string message =
        text && *text ? text : CWaveOut::failureText(CWaveOut::Failure::WriteFailed);
    if (!detail.empty()) message += ": " + detail;
    showError(message.c_str());
    return true;
}

CPlayer::State CPlayer::state() const { return State(shared->state.load()); }
std::int32_t CPlayer::blockFrames() const { return shared->frames.load(); }
std::int32_t CPlayer::dryDelay() const { return shared->latency.load(); }
bool CPlayer::isBypassed() const { return shared->bypass.load() != 0; }

}  // namespace audio
