// compressor_effect.cpp: CCompressorEffect.
//
// Contents: construction, engine hand-over, processing, parameters, programs and chunks.
#include "effect/compressor_effect.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstring>
#include <new>
#include <thread>

#include "dsp/dynamics_engine.h"
#include "dsp/pass_through.h"
#include "effect/curve_record_repair.h"
#include "effect/editor.h"
#include "effect/editor_factory.h"
#include "effect/engine_param_adapter.h"
#include "effect/param_set.h"

static_assert(sizeof(ProgramRecord[kProgramCount]) == kBankSize);

namespace {

// The one gate for parameter values from outside (the host's set-parameter
// entry, parameter texts, program chunks): a normalised value is kept to
// 0..1, a unit value to the parameter's range; false for a value that is no
// finite number, which the caller does not store. The meter's range starts at
// -1, its "no value" mark.
bool limitValue(const ParamRecord& r, uint32_t index, bool normalised, float& value) {
    if (!std::isfinite(value)) return false;
    if (normalised)
        value = std::clamp(value, 0.0f, 1.0f);
    else
        value = std::clamp(value, index == kParamPeak ? -1.0f : r.min, r.max);
    return true;
}

void copyText(char* target, const char* source, std::size_t capacity) {
    std::size_t n = 0;
    while (n + 1 < capacity && source[n] != '\0') {
        target[n] = source[n];
        ++n;
    }
    target[n] = '\0';
}

}  // namespace

// ---- construction -------------------------------------------------------------------------------

CCompressorEffect::CCompressorEffect(HostCallback host)
    : CEffectX(host, kProgramCount, kHostParamCount) {
    descriptor_.inputCount = 2;
    descriptor_.outputCount = 2;
    descriptor_.uniqueId = kUniqueId;
    setAcceptsMonoInput(true);
    setProcessesReplacing(true);
    setUsesProgramChunks(true);
}

CCompressorEffect::~CCompressorEffect() {
    // The editor goes first: it may still look at the parameter set.
    delete editor_;
    editor_ = nullptr;
    delete engine_.exchange(nullptr);
    engineParams_.reset();
    delete paramSet_;
}

void CCompressorEffect::initialize() {
    paramSet_ = new CParamSet();
    engineParams_ = std::make_unique<CEngineParamAdapter>(*paramSet_);
    createEditor();
    setSampleRate(44100.0f);

    // Parameter i of a record sits after the sizes of 0 to i-1: the
    // ProgramChunk layout; the 64-byte name follows.
    int32_t dataSize = 0;
    for (uint32_t i = 0; i < kStoredParamCount; ++i) dataSize += paramSet_->record(i).size;
    programSize_ = dataSize + kProgramNameSize;  // 1424
    programs_.reset(new ProgramRecord[kProgramCount]());
    for (int32_t p = 0; p < kProgramCount; ++p) {
        storeProgram(p);
        copyText(programs_[p].name, "Init", kProgramNameSize);
    }
    if (editor_) loadProgram(0);
}

void CCompressorEffect::createEditor() {
    EditorFactory factory = installedEditorFactory();
    if (!factory) return;
    CEditor* editor = factory(this, paramSet_);
    // The editor normally registers itself from its constructor.
    if (editor && editor_ != editor) registerEditor(editor);
}

void CCompressorEffect::createEngine(int inputs, int sampleRate, int outputs) {
    const int32_t frames = getBlockSize();
    if (inputs < 1 || outputs < 0 || sampleRate <= 0 || frames <= 0) return;
    try {
        engine_.store(
            new dsp::CDynamicsEngine(frames, inputs, static_cast<double>(sampleRate), outputs),
            std::memory_order_release);
    } catch (...) {
        engine_.store(nullptr, std::memory_order_release);
    }
}

// ---- engine hand-over ---------------------------------------------------------------------------

// One host-side change of the engine: serialised against other changes, and
// no block runs the engine while it lasts. Nested changes on one thread are
// fine (the lock is recursive, the pending count counts).
class CCompressorEffect::CEngineChange {
public:
    explicit CEngineChange(CCompressorEffect& effect) : effect_(effect), lock_(effect.changeLock_) {
        effect_.swapPending_.fetch_add(1, std::memory_order_seq_cst);
        effect_.waitForBlockInProgress();
    }
    // The audio thread's own change: it is not inside a block, so there is
    // nothing to wait for; it must not wait for the lock either.
    CEngineChange(CCompressorEffect& effect, std::unique_lock<std::recursive_mutex>&& held)
        : effect_(effect), lock_(std::move(held)) {
        effect_.swapPending_.fetch_add(1, std::memory_order_seq_cst);
    }
    ~CEngineChange() { effect_.swapPending_.fetch_sub(1, std::memory_order_seq_cst); }

    CEngineChange(const CEngineChange&) = delete;
    CEngineChange& operator=(const CEngineChange&) = delete;

private:
    CCompressorEffect& effect_;
    std::unique_lock<std::recursive_mutex> lock_;
};

void CCompressorEffect::waitForBlockInProgress() const {
    while (audioBusy_.load(std::memory_order_seq_cst) != 0)
        std::this_thread::sleep_for(std::chrono::microseconds(200));
}

// Deletes the engine and builds one for the present rate and block size.
// Runs inside an engine change.
void CCompressorEffect::rebuildEngine(bool onAudioThread) {
    if (paramSet_) paramSet_->markAllChanged();
    engineReady_.store(0, std::memory_order_release);
    delete engine_.exchange(nullptr, std::memory_order_acq_rel);
    engineFrames_.store(0, std::memory_order_relaxed);
    // Without an engine the outputs are left alone: no delay to report.
    descriptor_.latency = 0;

    // Pin questions go to the host; not from the audio thread, where the
    // channel counts stay as they are.
    if (!onAudioThread) {
        activeInputs_.store(activeInputCount());
        activeOutputs_.store(activeOutputCount());
    }
    const float rate = getSampleRate();
    const int rateHz =
        (std::isfinite(rate) && rate >= 1.0f && rate <= 1.0e7f) ? static_cast<int>(rate) : 0;
    createEngine(activeInputs_.load(), rateHz, activeOutputs_.load());

    dsp::CDynamicsEngine* engine = engine_.load(std::memory_order_acquire);
    if (!engine) return;
    try {
        const int32_t frames = getBlockSize();
        const std::size_t inputs = static_cast<std::size_t>(activeInputs_.load());
        const std::size_t outputs = static_cast<std::size_t>(std::max(activeOutputs_.load(), 1));
        paddedIn_.assign(inputs * static_cast<std::size_t>(frames), 0.0f);
        paddedOut_.assign(outputs * static_cast<std::size_t>(frames), 0.0f);
        paddedInPtrs_.resize(inputs);
        paddedOutPtrs_.resize(outputs);
        for (std::size_t c = 0; c < inputs; ++c) paddedInPtrs_[c] = &paddedIn_[c * frames];
        for (std::size_t c = 0; c < outputs; ++c) paddedOutPtrs_[c] = &paddedOut_[c * frames];
        engineFrames_.store(frames, std::memory_order_relaxed);
    } catch (...) {
        delete engine_.exchange(nullptr, std::memory_order_acq_rel);
        return;
    }
    engine->resume();
    descriptor_.latency = engine->getLatency();
    engine->rebuildBands(engineParams_.get(), dsp::EngineValue::kBandCount);
    engine->applyParameters(engineParams_.get());
    engineReady_.store(1, std::memory_order_release);
}

// A new band count is built here, on the host thread, so that the audio
// thread does not have to allocate a splitter when it finds "Bands" changed.
// The engine guards the swap of its splitter itself.
void CCompressorEffect::rebuildBandsOnHost() {
    std::lock_guard<std::recursive_mutex> lock(changeLock_);
    if (dsp::CDynamicsEngine* engine = engine_.load(std::memory_order_acquire))
        engine->rebuildBands(engineParams_.get(), dsp::EngineValue::kBandCount);
}

// Runs change() (which may write "Bands") while no block applies
// parameters, then builds the band count it left on the host thread. The
// audio thread keeps processing with the settings it has.
template <typename Change>
void CCompressorEffect::withParametersHeld(Change&& change) {
    std::lock_guard<std::recursive_mutex> lock(changeLock_);
    paramSet_->raiseSuspend();
    waitForBlockInProgress();  // one that began applying before the raise
    change();
    rebuildBandsOnHost();
    paramSet_->lowerSuspend();
}

// Audio thread, block longer than the engine was built for.
bool CCompressorEffect::growBlock(int32_t frames) {
    std::unique_lock<std::recursive_mutex> lock(changeLock_, std::try_to_lock);
    if (!lock.owns_lock()) return false;  // a host-side change is under way
    CEngineChange change(*this, std::move(lock));
    if (frames > getBlockSize()) CEffect::setBlockSize(frames);
    if (frames > engineFrames_.load(std::memory_order_relaxed)) rebuildEngine(true);
    return engineReady();
}

void CCompressorEffect::setSampleRate(float rate) {
    {
        CEngineChange change(*this);
        CEffect::setSampleRate(rate);
        rebuildEngine(false);
    }
    if (editor_) editor_->sampleRateChanged(rate);
}

void CCompressorEffect::setBlockSize(int32_t frames) {
    CEngineChange change(*this);
    CEffect::setBlockSize(frames);
    setSampleRate(getSampleRate());
}

// The engine guards its own suspend and resume against the block in
// progress; the lock only keeps the engine from being replaced meanwhile.
void CCompressorEffect::suspend() {
    {
        std::lock_guard<std::recursive_mutex> lock(changeLock_);
        if (dsp::CDynamicsEngine* engine = engine_.load(std::memory_order_acquire))
            engine->suspend();
    }
    setParameter(kParamPeak, -1.0f);
}

void CCompressorEffect::resume() {
    std::lock_guard<std::recursive_mutex> lock(changeLock_);
    if (activeInputCount() != activeInputs_.load() || activeOutputCount() != activeOutputs_.load())
        setSampleRate(getSampleRate());
    if (dsp::CDynamicsEngine* engine = engine_.load(std::memory_order_acquire)) engine->resume();
}

int CCompressorEffect::activeInputCount() {
    if (descriptor_.inputCount <= 1) return descriptor_.inputCount;
    return isInputConnected(0) && isInputConnected(1) ? 2 : 1;
}

int CCompressorEffect::activeOutputCount() {
    if (descriptor_.outputCount <= 1) return descriptor_.outputCount;
    return isOutputConnected(0) && isOutputConnected(1) ? 2 : 1;
}

// ---- processing ---------------------------------------------------------------------------------

void CCompressorEffect::processAccumulate(float** inputs, float** outputs, int32_t frames) {
    process(inputs, outputs, frames, true);
}

void CCompressorEffect::processOverwrite(float** inputs, float** outputs, int32_t frames) {
    process(inputs, outputs, frames, false);
}

void CCompressorEffect::process(float** inputs, float** outputs, int32_t frames, bool accumulate) {
    if (!inputs || !outputs || frames <= 0) return;
    // Also when the block-size field was raised without a rebuild (opcode 43).
    const int32_t built = engineFrames_.load(std::memory_order_relaxed);
    if ((frames > getBlockSize() || (built > 0 && frames > built)) && !growBlock(frames)) {
        passThrough(inputs, outputs, frames, accumulate);
        return;
    }

    // The flag goes up before the pending count is read; a host-side change
    // raises its count before it reads the flag. So either this block sees the
    // change coming and keeps out, or the change waits for this block.
    audioBusy_.store(1, std::memory_order_seq_cst);
    if (swapPending_.load(std::memory_order_seq_cst) != 0) {
        passThrough(inputs, outputs, frames, accumulate);
        audioBusy_.store(0, std::memory_order_seq_cst);
        return;
    }
    dsp::CDynamicsEngine* engine = engine_.load(std::memory_order_acquire);
    const int32_t engineFrames = engineFrames_.load(std::memory_order_relaxed);
    if (!engine || !engineReady() || frames > engineFrames) {
        audioBusy_.store(0, std::memory_order_seq_cst);
        return;  // no engine: the outputs stay as they are
    }

    if (paramSet_->suspendCount() == 0) engine->applyParameters(engineParams_.get());
    if (frames == engineFrames)
        engine->process(inputs, outputs, frames, accumulate ? 1 : 0);
    else
        processPadded(*engine, inputs, outputs, frames, accumulate);

    if (!accumulate && activeInputs_.load(std::memory_order_relaxed) == 1 &&
        activeOutputs_.load(std::memory_order_relaxed) >= 2)
        std::memcpy(outputs[1], outputs[0], static_cast<std::size_t>(frames) * sizeof(float));

    if (paramSet_->peakTaken() != 0 && paramSet_->readerCount() == 0) {
        engine->updateMeter(engineParams_.get(), &bandMeters_);
        paramSet_->setPeakTaken(0);
    }
    audioBusy_.store(0, std::memory_order_seq_cst);
}

// The crossovers work on whole blocks of the engine's size: a shorter block
// is padded with silence, processed whole, and its first frames are used.
void CCompressorEffect::processPadded(dsp::CDynamicsEngine& engine, float** inputs, float** outputs,
                                      int32_t frames, bool accumulate) {
    const std::size_t used = static_cast<std::size_t>(frames);
    const int32_t engineFrames = engineFrames_.load(std::memory_order_relaxed);
    const std::size_t whole = static_cast<std::size_t>(engineFrames);
    for (std::size_t c = 0; c < paddedInPtrs_.size(); ++c) {
        std::memcpy(paddedInPtrs_[c], inputs[c], used * sizeof(float));
        std::fill(paddedInPtrs_[c] + used, paddedInPtrs_[c] + whole, 0.0f);
    }
    engine.process(paddedInPtrs_.data(), paddedOutPtrs_.data(), engineFrames, 0);
    const std::size_t outputCount =
        std::min(paddedOutPtrs_.size(), static_cast<std::size_t>(activeOutputs_.load()));
    for (std::size_t c = 0; c < outputCount; ++c) {
        if (accumulate) {
            for (std::size_t i = 0; i < used; ++i) outputs[c][i] += paddedOutPtrs_[c][i];
        } else {
            std::memcpy(outputs[c], paddedOutPtrs_[c], used * sizeof(float));
        }
    }
}

void CCompressorEffect::passThrough(float** inputs, float** outputs, int32_t frames,
                                    bool accumulate) const {
    dsp::passThrough(inputs, std::max(1, static_cast<int>(activeInputs_.load())), outputs,
                     activeOutputs_.load(), frames, accumulate);
}

// ---- parameters ---------------------------------------------------------------------------------

// Values outside the range are clamped, values that are no number ignored
// (the old value stays, the editor hears nothing); the editor is told the
// value that was stored.
void CCompressorEffect::setParameter(int32_t index, float value) {
    if (!paramSet_ || index < 0 || index >= kCompressorParamCount) return;
    const uint32_t i = static_cast<uint32_t>(index);
    if (!limitValue(paramSet_->record(i), i, index < kHostParamCount, value)) return;
    if (index < kHostParamCount)
        paramSet_->setNormalized(i, value);
    else if (index == kParamBands)
        withParametersHeld([&] { paramSet_->setValue(i, value); });
    else
        paramSet_->setValue(i, value);
    if (editor_) editor_->setParameter(index, value);
}

float CCompressorEffect::getParameter(int32_t index) {
    if (!paramSet_ || index < 0) return 0.0f;
    const uint32_t i = static_cast<uint32_t>(index);
    return index < kHostParamCount ? paramSet_->getNormalized(i) : paramSet_->getValue(i);
}

void CCompressorEffect::getParameterUnit(int32_t index, char* text) {
    if (!paramSet_ || index < 0 || index >= kCompressorParamCount) {
        text[0] = '\0';
        return;
    }
    copyText(text, paramSet_->record(static_cast<uint32_t>(index)).label, 16);
}

void CCompressorEffect::getParameterName(int32_t index, char* text) {
    if (!paramSet_ || index < 0 || index >= kCompressorParamCount) {
        text[0] = '\0';
        return;
    }
    copyText(text, paramSet_->record(static_cast<uint32_t>(index)).name, 16);
}

void CCompressorEffect::getParameterText(int32_t index, char* text) {
    if (!paramSet_ || index < 0 || index >= kCompressorParamCount) {
        text[0] = '\0';
        return;
    }
    floatToText(paramSet_->getValue(static_cast<uint32_t>(index)), text);
}

// "3,5" and "3.5" both read 3.5, in the parameter's unit for every index
// (dB for the gains, not normalised), clamped to the range. Text without a
// number at its start changes nothing. The reading does not depend on the
// process locale.
int32_t CCompressorEffect::textToParameter(int32_t index, char* text) {
    if (!text || !paramSet_ || index < 0 || index >= kCompressorParamCount) return 1;
    const uint32_t i = static_cast<uint32_t>(index);
    if (paramSet_->isData(i)) return 1;
    for (char* c = text; *c; ++c)
        if (*c == ',') *c = '.';

    const char* begin = text;
    while (*begin == ' ' || *begin == '\t' || *begin == '\n' || *begin == '\r') ++begin;
    if (*begin == '+') ++begin;
    const char* end = begin + std::strlen(begin);
    float value = 0.0f;
    const auto [stop, error] = std::from_chars(begin, end, value, std::chars_format::general);
    if (error != std::errc() || stop == begin) return 1;
    if (!limitValue(paramSet_->record(i), i, false, value)) return 1;
    if (i == kParamBands)
        withParametersHeld([&] { paramSet_->setValue(i, value); });
    else
        paramSet_->setValue(i, value);
    return 1;
}

int32_t CCompressorEffect::extension109(void*) { return 0; }

int32_t CCompressorEffect::getParameterInfo(int32_t index, void* ptr) {
    if (!ptr || index < 0 || index >= kCompressorParamCount) return 0;
    static_assert(static_cast<int32_t>(ParamKind::kMeter) == EFFECT_PARAM_METER &&
                  static_cast<int32_t>(ParamKind::kDecibels) == EFFECT_PARAM_DECIBELS &&
                  static_cast<int32_t>(ParamKind::kLog2Hertz) == EFFECT_PARAM_LOG2_HERTZ &&
                  static_cast<int32_t>(ParamKind::kEnumeration) == EFFECT_PARAM_ENUMERATION);
    static_assert(kMaxParamTexts <= EFFECT_PARAMETER_TEXTS);
    static_assert(sizeof(EffectParameterInfo) == EFFECT_PARAMETER_INFO_SIZE);  // fixed
    const ParamInfo& p = kParamInfo[index];
    EffectParameterInfo info{};
    copyText(info.name, p.name, sizeof info.name);
    copyText(info.label, p.label, sizeof info.label);
    info.kind = static_cast<int32_t>(p.kind);
    info.defaultValue = p.defaultValue;
    info.min = p.min;
    info.max = p.max;
    info.step = p.step;
    info.size = p.size;
    info.textCount = paramTextCount(p);
    for (int32_t t = 0; t < info.textCount; ++t)
        copyText(info.texts[t], p.texts[t], sizeof info.texts[t]);
    copyText(info.meaning, p.meaning, sizeof info.meaning);
    std::memcpy(ptr, &info, sizeof info);
    return 1;
}

void CCompressorEffect::close() {}

// ---- programs and chunks ------------------------------------------------------------------------

unsigned char* CCompressorEffect::parameterPlace(int32_t program, uint32_t index) {
    unsigned char* place = reinterpret_cast<unsigned char*>(&programs_[program]);
    for (uint32_t i = 0; i < index; ++i) place += paramSet_->record(i).size;
    return place;
}

void CCompressorEffect::storeProgram(int32_t program) {
    if (!programs_ || program < 0 || program >= kProgramCount) return;
    std::lock_guard<std::recursive_mutex> lock(changeLock_);
    for (uint32_t i = 0; i < kStoredParamCount; ++i) {
        unsigned char* place = parameterPlace(program, i);
        const ParamRecord& r = paramSet_->record(i);
        if (paramSet_->isData(i)) {
            paramSet_->getData(i, place, r.size, 0);
        } else {
            const float v =
                i < kHostParamCount ? paramSet_->getNormalized(i) : paramSet_->getValue(i);
            std::memcpy(place, &v, sizeof v);
        }
    }
}

// Program data comes from the host: numbers that are not finite take the
// default, the rest is clamped to the range (normalised 0 to 1 for the host
// parameters, the unit range for the others); curves are repaired in the
// record itself, so the editor and a later export see what the engine uses.
void CCompressorEffect::loadProgram(int32_t program) {
    if (!programs_ || program < 0 || program >= kProgramCount) return;
    std::lock_guard<std::recursive_mutex> lock(changeLock_);
    paramSet_->raiseSuspend();
    waitForBlockInProgress();  // a block that started applying before the raise
    for (uint32_t i = 0; i < kStoredParamCount; ++i) {
        unsigned char* place = parameterPlace(program, i);
        const ParamRecord& r = paramSet_->record(i);
        if (paramSet_->isData(i)) {
            if (i == kParamCurves) repairCurveRecords(place, r.size);
            paramSet_->setData(i, place, r.size, 0);
            if (editor_) editor_->setParameterData(static_cast<int32_t>(i), place, r.size, 0);
            continue;
        }
        float v;
        std::memcpy(&v, place, sizeof v);
        // A program replaces every setting: a number that is no number takes
        // the default rather than what the last program left.
        const bool normalised = i < kHostParamCount;
        if (!limitValue(r, i, normalised, v))
            v = normalised ? paramSet_->normalize(i, r.defaultValue) : r.defaultValue;
        if (normalised)
            paramSet_->setNormalized(i, v);
        else
            paramSet_->setValue(i, v);
        if (editor_) editor_->setParameter(static_cast<int32_t>(i), v);
    }
    paramSet_->lowerSuspend();
}

void CCompressorEffect::setProgram(int32_t program) {
    if (program < 0 || program >= kProgramCount) return;
    withParametersHeld([&] {
        storeProgram(currentProgram_);
        loadProgram(program);
        currentProgram_ = program;
    });
}

void CCompressorEffect::setProgramName(char* text) {
    if (!text || !programs_) return;
    std::lock_guard<std::recursive_mutex> lock(changeLock_);
    copyText(programs_[currentProgram_].name, text, kProgramNameSize);
}

void CCompressorEffect::getProgramName(char* text) {
    if (!text) return;
    if (!programs_) {
        text[0] = '\0';
        return;
    }
    std::lock_guard<std::recursive_mutex> lock(changeLock_);
    copyText(text, programs_[currentProgram_].name, kProgramNameSize);
}

int32_t CCompressorEffect::exportChunk(void** data, bool programOnly) {
    if (!data || !programs_) return 0;
    std::lock_guard<std::recursive_mutex> lock(changeLock_);
    storeProgram(currentProgram_);
    if (programOnly) {
        *data = &programs_[currentProgram_];
        return programSize_;
    }
    *data = &programs_[0];
    return kBankSize;
}

// A program chunk goes into the current program's record, a bank into all
// ten; input longer than the target is cut at its end. 1360 bytes (a bare
// ProgramChunk) keep the program's name; names always stay terminated.
int32_t CCompressorEffect::importChunk(const void* data, int32_t size, bool programOnly) {
    if (!data || size <= 0 || !programs_) return 0;
    withParametersHeld([&] {
        unsigned char* target = reinterpret_cast<unsigned char*>(
            programOnly ? &programs_[currentProgram_] : &programs_[0]);
        const int32_t room = programOnly ? programSize_ : kBankSize;
        std::memcpy(target, data, static_cast<std::size_t>(std::min(size, room)));
        for (int32_t p = 0; p < kProgramCount; ++p) programs_[p].name[kProgramNameSize - 1] = '\0';
        loadProgram(currentProgram_);
    });
    return 0;
}
