// compressor_effect.h: CCompressorEffect, the five-band compressor as a host
// sees it: parameters, ten programs, chunks, the dynamics engine and an
// optional editor behind one EffectDescriptor.
//
// Threads. The host thread (dispatcher, parameter entries, editor) and the
// audio thread (the two process entries) meet here:
//   - parameter values and curves go through the CParamSet (lock-free);
//   - host-side work on the engine is serialised by changeLock_ (recursive);
//   - replacing the engine (a new rate or block size, new pins) is an
//     "engine change": it raises swapPending_ and waits until the block in
//     progress (audioBusy_) is done. A block that meets a pending change
//     passes through unprocessed (replacing) or is added unprocessed
//     (accumulating). The audio thread never waits and never takes a lock;
//   - a new band count, suspend and resume go to the engine, which guards its
//     splitter the same way;
//   - loading a program or writing "Bands" raises the set's suspend counter
//     and waits for the block in progress, so no block applies half a
//     program, and the new band count is built on the host thread.
// A block longer than the block size rebuilds the engine on the audio thread
// (for hosts that do not announce their block size); it only try-locks, and
// passes the block through when a host-side change is under way.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

#include "dsp/band_meter_publisher.h"
#include "effect/effect_x.h"
#include "effect/program_chunk.h"

namespace dsp {
class CDynamicsEngine;
}
class CParamSet;
class CEngineParamAdapter;

class CCompressorEffect : public CEffectX {
public:
    // The compressor's unique identifier.
    static constexpr int32_t kUniqueId = EFFECT_FOURCC('K', 'w', 'd', 'r');

    explicit CCompressorEffect(HostCallback host);
    ~CCompressorEffect() override;

    // --- CEffect / CEffectX operations ---
    void setParameter(int32_t index, float value) override;
    float getParameter(int32_t index) override;
    void processAccumulate(float** inputs, float** outputs, int32_t frames) override;
    void processOverwrite(float** inputs, float** outputs, int32_t frames) override;
    void close() override;
    void setProgram(int32_t program) override;
    // At most 63 characters are kept.
    void setProgramName(char* text) override;
    // text must hold 64 bytes.
    void getProgramName(char* text) override;
    // text must hold 16 bytes; an index outside 0 to 16 gives an empty text.
    void getParameterUnit(int32_t index, char* text) override;
    void getParameterText(int32_t index, char* text) override;
    void getParameterName(int32_t index, char* text) override;
    int32_t exportChunk(void** data, bool programOnly) override;
    int32_t importChunk(const void* data, int32_t size, bool programOnly) override;
    void setSampleRate(float rate) override;
    void setBlockSize(int32_t frames) override;
    void suspend() override;
    void resume() override;
    int32_t textToParameter(int32_t index, char* text) override;
    int32_t extension109(void* ptr) override;
    // Dispatcher opcode 56: the parameter's row of kParamInfo as an
    // EffectParameterInfo, for every index below 17 (also the ones the host
    // does not see); 0 for other indices or a null ptr.
    int32_t getParameterInfo(int32_t index, void* ptr) override;

    // --- added operations ---
    virtual void initialize();
    // Makes the editor through the factory the host installed, if any.
    virtual void createEditor();
    virtual void createEngine(int inputs, int sampleRate, int outputs);
    virtual void storeProgram(int32_t program);
    virtual void loadProgram(int32_t program);

    int activeInputCount();
    int activeOutputCount();

    CParamSet* paramSet() const { return paramSet_; }
    // Every band's level and gain reduction, refreshed with the meter.
    const dsp::CBandMeterPublisher& bandMeters() const { return bandMeters_; }
    dsp::CBandMeterPublisher& bandMeters() { return bandMeters_; }
    bool engineReady() const { return engineReady_.load(std::memory_order_acquire) != 0; }

private:
    class CEngineChange;  // RAII: one host-side engine change

    void process(float** inputs, float** outputs, int32_t frames, bool accumulate);
    void passThrough(float** inputs, float** outputs, int32_t frames, bool accumulate) const;
    void processPadded(dsp::CDynamicsEngine& engine, float** inputs, float** outputs,
                       int32_t frames, bool accumulate);
    bool growBlock(int32_t frames);
    void rebuildEngine(bool onAudioThread);
    void rebuildBandsOnHost();
    template <typename Change>
    void withParametersHeld(Change&& change);
    void waitForBlockInProgress() const;
    unsigned char* parameterPlace(int32_t program, uint32_t index);

    int32_t programSize_ = 0;
    std::unique_ptr<ProgramRecord[]> programs_;  // the bank: ten records back to back
    CParamSet* paramSet_ = nullptr;
    std::unique_ptr<CEngineParamAdapter> engineParams_;
    std::atomic<dsp::CDynamicsEngine*> engine_{nullptr};
    dsp::CBandMeterPublisher bandMeters_;  // outlives every engine: the editor reads it
    std::atomic<int32_t> activeInputs_{2};
    std::atomic<int32_t> activeOutputs_{2};
    std::atomic<int16_t> engineReady_{0};

    // Engine hand-over (see the top of this file).
    std::recursive_mutex changeLock_;
    std::atomic<int32_t> swapPending_{0};
    std::atomic<int32_t> audioBusy_{0};

    // Set up with each engine, used under audioBusy_: the engine's block size
    // and padded copies for blocks shorter than it.
    std::atomic<int32_t> engineFrames_{0};
    std::vector<float> paddedIn_, paddedOut_;
    std::vector<float*> paddedInPtrs_, paddedOutPtrs_;
};
