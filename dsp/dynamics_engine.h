// dynamics_engine.h: CDynamicsEngine, the audio heart of the compressor.
//
// Signal path of one block: band splitter (split into 1..5 bands, band gain,
// band compressor, sum or solo band) -> output gain -> soft clip (when on) ->
// compensation delay. The compensation delay tops the splitter's present
// latency up to its largest, so getLatency() never changes with the band
// count or the mode: 4 x floor(maxFrames / 2) + 2 x (floor(0.0021 x rate) - 1),
// 2230 samples at 44.1 kHz with 1024-frame blocks, 2246 at 48 kHz.
//
// A change of the structure (band count, mode, a border) never interrupts
// the sound: the engine builds a second signal path (signal_path.h) with the
// new structure, runs it beside the old one on the same input until its
// delay lines are full and its detectors have settled (the latency plus one
// block), and then crossfades to it over one block; the old path is kept
// alive until the crossfade ends. Gains move over one block, solo and the
// soft clip crossfade over one block (gain_ramp.h). Non-finite input
// samples count as silence where the block enters. None of this acts while
// the engine is fresh (nothing processed since construction, resume or
// suspend): what is set before the first block is in place at once, so a
// render with fixed settings is what it has always been.
//
// Sections of this header: the hand-over between threads, then the class.
//
// ---- Hand-over between the audio thread and a changing thread -------------
//
// The audio thread calls, per block and from one thread at a time:
//     applyParameters(set)  (while the set's suspend counter is 0)
//     process(in, out, frames, accumulate)
//     updateMeter(set)
// A changing thread (the GUI thread after it stored "Bands", the thread that
// initialises the effect, an LV2 worker) calls rebuildBands(set,
// EngineValue::kBandCount), resume() and suspend().
//
// A new band count, on a running engine, goes through mailboxes and never
// makes either side wait:
//
//  - The changing thread takes the engine's change mutex (changing threads
//    queue up there), builds the new path with a spare path of the same band
//    count attached to it, and publishes it with an atomic exchange into
//    m_incoming. A path published earlier that the audio thread has not
//    taken yet comes back from the exchange and is deleted: only the newest
//    request counts. Before building it deletes the paths the audio thread
//    has put into the retired slots. The audio thread touches a published
//    path only after its own exchange has taken it.
//  - The audio thread, at the start of a block with no crossfade under way
//    and enough free retired slots, takes the incoming path with an atomic
//    exchange, sets it to the present settings and starts the crossfade; the
//    old path keeps playing meanwhile. When the crossfade ends it puts the
//    old path and the spare of the old band count into free retired slots.
//    It never frees and never allocates. Each publication brings at most
//    two retirements before the next one collects them, and one adoption
//    may still be waiting for its crossfade to end, so six slots and taking
//    only with three free are enough.
//  - The exchanges are acquire-release: a path is complete before the other
//    side can see it, and the audio thread is done with a retired path
//    before the changing thread can see it.
//  - A mode or border change needs no new memory: the crossfade goes to the
//    spare path (reset first); the old path becomes the new spare.
//  - When applyParameters on the audio thread finds "Bands" changed it
//    rebuilds there itself (it allocates then), but only if it gets the
//    change mutex without waiting (try_lock); otherwise a changing thread is
//    at work and handles the new band count, and the change bit stays set.
//
// The guard. resume() and suspend(), and a rebuild while the engine is
// fresh and idle, replace or clear the paths in place, so they must not
// overlap a block:
//
//  - Each audio-side call first sets `busy`, then tests the update guard. If
//    the guard is raised it clears busy and stays away from the paths: a
//    block passes through unprocessed (replacing) or is added unprocessed
//    (accumulating), parameters stay marked changed for the next block, the
//    meter reads -1.0. The audio thread never waits and never takes a lock.
//  - resume() and suspend(), with the change mutex held, raise the guard and
//    wait until busy is clear: the block in progress finishes first. Then
//    they change the paths and lower the guard. A fresh rebuild raises the
//    guard but does not wait: if busy is set, or `fresh` is no longer set
//    once the guard is up, it lowers the guard again and the new paths go
//    through the mailbox.
//  - busy is set before the guard is tested and the guard raised before busy
//    is tested, both sequentially consistent, so a block and a change cannot
//    both go ahead.
//
// The constructor and the destructor are not part of the hand-over: create
// and destroy the engine while no audio-side call can run.
//
// Allocation: construction and a band-count rebuild allocate; process,
// applyParameters (without a rebuild) and updateMeter never do, and never
// free memory either.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "dsp/band_curve_record.h"
#include "dsp/band_meter_publisher.h"
#include "dsp/band_splitter.h"
#include "dsp/curve_table.h"
#include "dsp/dynamics_engine_meter.h"
#include "dsp/dynamics_engine_params.h"
#include "dsp/gain_ramp.h"
#include "dsp/ring_buffer.h"
#include "dsp/signal_path.h"
#include "dsp/soft_clip.h"
#include "dsp/units.h"

namespace dsp {

class CDynamicsEngine {
public:
    static constexpr int kMaxCrossoverOrder = 4;
    static constexpr float kMeterRise = 0.3f;
    static constexpr float kMeterFall = 0.02f;
    static constexpr int kChangeWaitMs = 20;
    // Retired paths the audio thread can hand back before they are collected.
    static constexpr int kRetiredSlots = 6;

    // outputs 0 means the same as channels. May throw std::bad_alloc.
    CDynamicsEngine(int maxFrames, int channels, double sampleRate, int outputs);
    virtual ~CDynamicsEngine();

    CDynamicsEngine(const CDynamicsEngine&) = delete;
    CDynamicsEngine& operator=(const CDynamicsEngine&) = delete;

    // Audio side. in holds channels() arrays, out outputs() arrays, each with
    // frames samples; accumulate 0 replaces out, non-zero adds to it. Blocks
    // longer than maxFrames are processed in maxFrames pieces (with more than
    // one band, pass exactly maxFrames: the crossovers work on whole blocks).
    virtual void process(const float* const* in, float* const* out, int frames, int accumulate);
    // Picks up every changed parameter; nothing when none changed.
    void applyParameters(CEngineParams* set);
    // Publishes the active band's level as "Peak" (-1.0 when not running or
    // while the splitter is being changed), and every band's meters to bands.
    void updateMeter(CEngineParams* set, CBandMeterPublisher* bands = nullptr);

    // Changing side. Builds a path for a new band count (`changed` must be
    // kBandCount) when it differs from the one asked for last; the audio
    // thread crossfades to it (a fresh engine takes it at once).
    void rebuildBands(CEngineParams* set, EngineValue changed);
    // Clear the paths' history and end a crossfade; resume enables the meter,
    // suspend stops it. Both return 0.
    int resume();
    int suspend();

    // The inner processing of one block of at most maxFrames, replacing out.
    // Not part of the hand-over: process() calls it inside.
    void processBlock(const float* const* in, float* const* out, int frames);

    int getLatency() const { return m_maxLatency; }

    // State, for the effect's tests and tools; read only while no other
    // thread changes the engine.
    int maxFrames() const { return m_maxFrames; }
    int channels() const { return m_channels; }
    int outputs() const { return m_outputs; }
    double sampleRate() const { return m_sampleRate; }
    int bandCount() const { return m_bandCount; }
    int activeBand() const { return m_activeBand; }
    // The gain the output has reached (or will have after the next block).
    float outputGain() const { return m_outputGainTarget; }
    bool solo() const { return m_solo != 0; }
    int mode() const { return m_mode; }
    bool softClipOn() const { return m_softClipOn != 0; }
    bool running() const { return m_running.load() != 0; }
    int updateGuard() const { return m_guard.load(); }
    bool fresh() const { return m_fresh.load() != 0; }
    // A crossfade to another path is under way.
    bool crossfading() const { return m_next != nullptr; }
    // The path that is heard (the old one until a crossfade ends).
    const CBandSplitter& splitter() const { return m_active->splitter(); }
    const CRingBuffer& compensationDelay() const { return m_active->compensation(); }
    const BandCurveRecord* curves() const { return m_curves; }

private:
    // Audio-side entry: false (and busy cleared) while the guard is raised.
    bool enterBlock();
    void leaveBlock();
    // Changing side, with the change mutex held.
    void raiseGuardAndWait();
    void lowerGuard();

    void applyChanges(CEngineParams& set, bool rebuilding);
    void applyCurves(CSignalPath& path);
    void rebuildLocked(CEngineParams& set, bool onAudioThread);
    void swapInPlace(CEngineParams& set, std::unique_ptr<CSignalPath>& path,
                     std::unique_ptr<CSignalPath>& spare);
    void publish(std::unique_ptr<CSignalPath> path);
    void collectRetired();

    // Audio side: paths, crossfades, the chain of one block.
    template <typename Apply>
    void forEachPath(Apply&& apply);
    void configure(CSignalPath& path);
    bool needsNewStructure(const CSignalPath& path) const;
    // A crossfade is under way or starts at the next block.
    bool structureChangeDue() const;
    void startCrossfade();
    bool retire(CSignalPath* path);
    int freeRetiredSlots() const;
    void finishCrossfade();
    void endCrossfadeNow();
    const float* const* sanitized(const float* const* in, int frames);
    void runPath(CSignalPath& path, const float* const* in, float* const* target, int frames);
    void runChain(const float* const* in, float* const* target, int frames);

    // What every path is set to: the values taken last. A border not taken
    // yet is 0 (the splitter's own default stays).
    struct Settings {
        float bandGainDb[kMaxBands] = {};
        float borderHz[kBorderCount + 1] = {};
    };

    CCurveTable m_curveTable;
    // Audio side (or the changing side while the guard is up): the path that
    // is heard, the one being crossfaded to, a spare of the active band count.
    std::unique_ptr<CSignalPath> m_active;
    std::unique_ptr<CSignalPath> m_next;
    std::unique_ptr<CSignalPath> m_spare;
    int m_nextFrames = 0;    // frames the next path has run
    int m_warmUpFrames = 0;  // frames it runs before the crossfade block
    // Mailboxes (see the hand-over above).
    std::atomic<CSignalPath*> m_incoming{nullptr};
    std::unique_ptr<CSignalPath> m_nextSpare;  // came with m_next; the spare after it
    std::atomic<CSignalPath*> m_retired[kRetiredSlots] = {};
    int m_requestedBands = 1;  // changing side: the band count asked for last

    CLevelDelay m_meterDelay;
    CSlewLimiter m_meterSlew;
    CSoftClip m_softClip;
    CGainRamp m_ramp;
    Settings m_settings;
    std::vector<float> m_scratchData;  // channels x maxFrames
    std::vector<float*> m_scratch;
    std::vector<float> m_pathData;  // the second path's block, channels x maxFrames
    std::vector<float*> m_pathOut;
    std::vector<float> m_clipData;  // the soft clip's block while it switches
    std::vector<float*> m_clipOut;
    std::vector<float> m_inputData;  // the input with non-finite samples silenced
    std::vector<const float*> m_inputIn;
    std::vector<float> m_gainRamp;        // one block of a moving output gain
    std::vector<const float*> m_inPiece;  // channel pointers of one piece
    std::vector<float*> m_outPiece;

    double m_sampleRate;
    int m_channels;
    int m_outputs;
    int m_maxFrames;
    int m_maxLatency;
    BandCurveRecord m_curves[kMaxBands] = {};
    float m_outputGain = 1.0f;        // the gain the last block ended with
    float m_outputGainTarget = 1.0f;  // the gain the next block ends with
    int m_activeBand = 1;
    int m_bandCount = 1;
    std::int16_t m_solo = 0;
    std::int16_t m_mode = 0;
    std::int16_t m_softClipOn = 0;
    std::int16_t m_softClipWas = 0;  // as the last block ended

    std::atomic<int> m_running{0};
    std::atomic<int> m_fresh{1};
    std::atomic<int> m_guard{0};
    std::atomic<int> m_busy{0};
    std::mutex m_changeMutex;
};

}  // namespace dsp
