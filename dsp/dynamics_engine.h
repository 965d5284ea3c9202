// dynamics_engine.h: CDynamicsEngine, the audio heart of the compressor.
//
// Signal path of one block: band splitter (split into 1..5 bands, band gain,
// band compressor, sum or solo band) -> output gain -> soft clip (when on) ->
// compensation delay. The compensation delay tops the splitter's present
// latency up to its largest, so getLatency() never changes with the band
// count or the mode: 4 x floor(maxFrames / 2) + 2 x (floor(0.0021 x rate) - 1),
// 2230 samples at 44.1 kHz with 1024-frame blocks, 2246 at 48 kHz.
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
// initialises the effect) calls rebuildBands(set, EngineValue::kBandCount),
// resume() and suspend().
// These replace or clear the splitter, so they must never overlap a block:
//
//  - Each audio-side call first sets `busy`, then tests the update guard. If
//    the guard is raised it clears busy and stays away from the splitter: a
//    block passes through unprocessed (replacing) or is added unprocessed
//    (accumulating), parameters stay marked changed for the next block, the
//    meter reads -1.0. The audio thread never waits and never takes a lock.
//  - A changing thread takes the engine's change mutex (changing threads
//    queue up there, so there is never a second swap at the same time),
//    builds the replacement splitter, raises the guard and then waits, in
//    20 ms sleeps, until busy is clear: the block in progress finishes first.
//    Only then does it swap, re-apply every parameter to the new splitter and
//    lower the guard. The old splitter is destroyed after the swap, when no
//    block can hold it any more.
//  - busy is set before the guard is tested and the guard raised before busy
//    is tested, both sequentially consistent, so a block and a swap cannot
//    both go ahead.
//  - When applyParameters on the audio thread finds "Bands" changed it
//    rebuilds there itself, but only if it gets the change mutex without
//    waiting (try_lock); otherwise a changing thread is at work and handles
//    the new band count, and the change bit stays set.
//
// The constructor and the destructor are not part of the hand-over: create
// and destroy the engine while no audio-side call can run.
//
// Allocation: construction and a band-count rebuild allocate; process,
// applyParameters (without a rebuild) and updateMeter never do.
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
#include "dsp/ring_buffer.h"
#include "dsp/soft_clip.h"
#include "dsp/units.h"

namespace dsp {

class CDynamicsEngine {
public:
    static constexpr int kMaxCrossoverOrder = 4;
    static constexpr float kMeterRise = 0.3f;
    static constexpr float kMeterFall = 0.02f;
    static constexpr int kChangeWaitMs = 20;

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

    // Changing side. Replaces the splitter when the band count changed
    // (`changed` must be kBandCount) to one different from the present one.
    void rebuildBands(CEngineParams* set, EngineValue changed);
    // Clear the splitter's history; resume enables the meter, suspend stops
    // it. Both return 0.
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
    float outputGain() const { return m_outputGain; }
    bool solo() const { return m_solo != 0; }
    int mode() const { return m_mode; }
    bool softClipOn() const { return m_softClipOn != 0; }
    bool running() const { return m_running.load() != 0; }
    int updateGuard() const { return m_guard.load(); }
    const CBandSplitter& splitter() const { return *m_splitter; }
    const CRingBuffer& compensationDelay() const { return m_compensation; }
    const BandCurveRecord* curves() const { return m_curves; }

private:
    // Audio-side entry: false (and busy cleared) while the guard is raised.
    bool enterBlock();
    void leaveBlock();
    // Changing side, with the change mutex held.
    void raiseGuardAndWait();
    void lowerGuard();

    void applyChanges(CEngineParams& set, bool rebuilding);
    void applyCurves(const BandCurveRecord* curves);
    void rebuildLocked(CEngineParams& set, bool onAudioThread);
    void adjustCompensation();
    void runChain(const float* const* in, float* const* target, int frames);

    CCurveTable m_curveTable;
    std::unique_ptr<CBandSplitter> m_splitter;
    CLevelDelay m_meterDelay;
    CSlewLimiter m_meterSlew;
    CRingBuffer m_compensation;
    CSoftClip m_softClip;
    std::vector<float> m_scratchData;  // channels x maxFrames
    std::vector<float*> m_scratch;
    std::vector<const float*> m_inPiece;  // channel pointers of one piece
    std::vector<float*> m_outPiece;

    double m_sampleRate;
    int m_channels;
    int m_outputs;
    int m_maxFrames;
    int m_maxLatency;
    BandCurveRecord m_curves[kMaxBands] = {};
    float m_outputGain = 1.0f;
    int m_activeBand = 1;
    int m_bandCount = 1;
    std::int16_t m_solo = 0;
    std::int16_t m_mode = 0;
    std::int16_t m_softClipOn = 0;

    std::atomic<int> m_running{0};
    std::atomic<int> m_guard{0};
    std::atomic<int> m_busy{0};
    std::mutex m_changeMutex;
};

}  // namespace dsp
