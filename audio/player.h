#pragma once
// CPlayer: loops a WAV file through the effect and out of the output device.
//
// Contents: timing (the start delays, injectable), the player's operations,
// the playback state shared with the audio thread.
//
// The audio thread (time-critical) reads one 40 ms block at a time (1764
// frames at 44.1 kHz, 1920 at 48 kHz), delays a dry copy by the effect's
// latency, lets the effect process the block and queues the processed block,
// or the dry copy when Bypass is on, on the device. It plays the first 15.04 s
// of a long file again and again; a short file is followed by up to 1.04 s of
// silence before it starts again. It never plays past the frames the file
// declares (a chunk after the sound data is no sound).
//
// Playback is one atomic state that only the GUI thread starts and cancels:
//
//   Idle --GUI: request--> Requested --audio: takes it--> Starting
//   Starting --audio: after the first-start delay--> Running
//   Starting | Running --GUI: cancel--> Idle   (the GUI waits for the audio
//                                               thread's acknowledgement)
//   Running --audio: the device failed--> Ended (the audio thread has let go)
//   Requested | Ended --GUI: cancel--> Idle    (nothing to wait for)
//
// Everything a playback uses (file, device, block size, latency, the dry
// delay) is set up by the GUI thread while the state is Idle and handed over
// with the request; the audio thread touches it only from taking the request
// until it acknowledges a cancel or ends the playback, and the GUI thread
// replaces it only after that. The device is opened on the GUI thread, so its
// "Output-Device busy" box comes from there. Every GUI-side wait is bounded;
// an audio thread that does not answer in time keeps what it has (it is
// never freed under it) and the player refuses further playback.
//
// Before every play request the GUI thread sends the effect the block size
// (opcode 11) and then the sample rate (opcode 10) and reads the latency
// afterwards, so the effect never rebuilds its engine on the audio thread and
// the dry delay always matches the latency of the engine that plays.

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>

#include "platform/message.h"

namespace audio {

class CPlayedEffect;

struct PlayerTiming {
    int threadStartMs = 3000;    // the audio thread's own start delay
    int firstStartMs = 2000;     // once more before the first playback
    int idlePollMs = 10;         // the idle audio thread looks for requests this often
    int answerTimeoutMs = 4000;  // longest GUI-side wait for the audio thread
    int stallTimeoutMs = 0;      // the device's stall time-out; 0: its default
    bool startThread = true;     // false: the audio thread never starts (tests)
};

class CPlayer {
public:
    enum class State { Idle, Requested, Starting, Running, Ended };

    static constexpr std::int32_t kReaderFrames = 1584000;  // every block in one pass
    static constexpr std::int32_t kMaxBlockFrames = 3840;   // the buffers' size

    explicit CPlayer(CPlayedEffect* effect, const PlayerTiming& timing = PlayerTiming());
    ~CPlayer();
    CPlayer(const CPlayer&) = delete;
    CPlayer& operator=(const CPlayer&) = delete;

    // Stops, opens and checks the file, opens the device and requests
    // playback. A relative path is looked up like the demo's own files
    // (audio_paths.h). False, after the reason was shown, if any step failed.
    bool loadFile(const char* path);
    // The same with the file chosen in the Open dialog; cancelling changes nothing.
    bool openWithDialog();
    // Plays the last file again from its start. False while playing.
    bool play();
    // False while stopped.
    bool stop();
    void setBypass(bool on);
    // Hands a program chunk (1360 or 1424 bytes) to the effect's current program.
    void setChunk(const void* data, std::int32_t size);

    // When the audio thread ends a playback by itself (the device stalled,
    // disappeared or refused a buffer), it posts this message to the window;
    // the window's handler calls checkEnded().
    void setEndNotification(platform::WindowHandle window, std::uint32_t message);
    // GUI thread: if a playback ended by itself, releases file and device,
    // shows the device's message once and returns true. The other operations
    // do this first, so the message comes also without the notification.
    bool checkEnded();

    // --- for the demo and tests ---
    bool isReady() const { return threadOk; }
    bool isPlaying() const { return playing; }
    State state() const;
    std::int32_t blockFrames() const;
    std::int32_t dryDelay() const;  // the latency the running playback was started with
    bool isBypassed() const;
    const std::string& path() const { return path_; }

    struct Shared;  // with the audio thread; outlives the player if that thread hangs

private:
    bool cancelPlayback();
    void releasePlayback();
    bool openAndCheck();
    bool startPlayback(bool resumeEffect);

    std::shared_ptr<Shared> shared;
    std::thread thread;
    CPlayedEffect* effect;
    PlayerTiming timing;
    bool threadOk = false;
    bool playing = false;
    bool hung = false;  // the audio thread did not answer in time
    bool havePath = false;
    std::string path_;
    std::int32_t sampleRate = 0;
    std::int32_t channels = 0;
    std::int32_t bits = 0;
    std::int64_t lengthSeconds = 0;
};

}  // namespace audio
