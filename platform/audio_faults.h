#pragma once
// Faults on demand for tests: every output opened while faults are set is
// wrapped in a device that misbehaves as told. Counts are in buffers written
// since that device was opened; -1 = never.
//
// Also set from the environment at every open, for tests that run the whole
// program: COMPRESSOR_DEMO_AUDIO_FAULTS=busy,stall-after=N,fail-write-after=N,
// remove-after=N,fail-unprepare,finish-in-write,exclusive,speed=X (comma
// separated, any subset). Faults set in code take precedence over the
// environment.

#include <string>

namespace platform {

struct AudioFaults {
    bool busy = false;           // open fails: "device busy", as if another program had it
    bool exclusive = false;      // only one output may be open at a time; a second is busy
    int stallAfter = -1;         // this many buffers play, later ones are held and never finish
    int failWriteAfter = -1;     // this many writes succeed, every later one fails
    int removeAfter = -1;        // this many buffers play, then the device disappears while
                                 // playing the next: health() Removed, writes fail, the rest
                                 // is held until reset
    bool failUnprepare = false;  // unprepare() always fails
    bool finishInWrite = false;  // a very fast device: the done message is posted, and
                                 // handled, before write() returns
    double speed = 1.0;          // null and capture outputs play this many times faster
};

// Applies to outputs opened from now on (those open keep theirs).
void setAudioFaults(const AudioFaults& faults);
void clearAudioFaults();
// What the next open will use: faults set in code, else the environment's.
AudioFaults currentAudioFaults();
// Parses the COMPRESSOR_DEMO_AUDIO_FAULTS form; false (with *error) on an unknown item.
bool parseAudioFaults(const char* text, AudioFaults* faults, std::string* error);

// Restores "no faults in code" when it goes out of scope.
class ScopedAudioFaults {
public:
    explicit ScopedAudioFaults(const AudioFaults& faults) { setAudioFaults(faults); }
    ~ScopedAudioFaults() { clearAudioFaults(); }
    ScopedAudioFaults(const ScopedAudioFaults&) = delete;
    ScopedAudioFaults& operator=(const ScopedAudioFaults&) = delete;
};

}  // namespace platform
