// effect_base.cpp
//   1. entry functions (descriptor -> virtual operation)
//   2. construction, editor registration, host requests
//   3. the dispatcher for opcodes 0 to 24
//   4. default operations and text helpers
#include "effect/effect_base.h"

#include <cmath>
#include <cstring>

#include "effect/editor.h"
#include "effect/value_text.h"

// --- 1. entry functions ------------------------------------------------------
// Nothing may escape into a C host: every entry catches and answers 0.
extern "C" {

static int32_t dispatchEntry(EffectDescriptor* descriptor, int32_t opcode, int32_t index,
                             int32_t value, void* ptr, float opt) {
    CEffect* effect = CEffect::fromDescriptor(descriptor);
    if (!effect) return 0;
    try {
        const int32_t result = effect->dispatch(opcode, index, value, ptr, opt);
        // close() has already run inside dispatch, on the whole derived object, before the delete.
        // The descriptor is a member of that object, so the host must not touch its pointer again
        // once this returns.
        if (opcode == EFFECT_CLOSE) {
            delete effect;  // the descriptor goes with it
            return 1;
        }
        return result;
    } catch (...) {
        return 0;
    }
}

// The entry has no return value, so a block that throws ends early without a sign to the host, and
// the outputs keep whatever was written up to then.
static void processAccumulateEntry(EffectDescriptor* descriptor, float** inputs, float** outputs,
                                   int32_t frames) {
    CEffect* effect = CEffect::fromDescriptor(descriptor);
    if (!effect) return;
    try {
        effect->processAccumulate(inputs, outputs, frames);
    } catch (...) {
    }
}

static void processOverwriteEntry(EffectDescriptor* descriptor, float** inputs, float** outputs,
                                  int32_t frames) {
    CEffect* effect = CEffect::fromDescriptor(descriptor);
    if (!effect) return;
    try {
        effect->processOverwrite(inputs, outputs, frames);
    } catch (...) {
    }
}

static void setParameterEntry(EffectDescriptor* descriptor, int32_t index, float value) {
    CEffect* effect = CEffect::fromDescriptor(descriptor);
    if (!effect) return;
    try {
        effect->setParameter(index, value);
    } catch (...) {
    }
}

static float getParameterEntry(EffectDescriptor* descriptor, int32_t index) {
    CEffect* effect = CEffect::fromDescriptor(descriptor);
    if (!effect) return 0.0f;
    try {
        return effect->getParameter(index);
    } catch (...) {
        return 0.0f;
    }
}

}  // extern "C"

// --- 2. construction, editor, host -------------------------------------------

CEffect::CEffect(HostCallback host, int32_t programCount, int32_t parameterCount)
    : host_(host), programCount_(programCount), parameterCount_(parameterCount) {
    // Has to come before the assignments below: it zeroes the reserved fields, which nothing else
    // in this constructor sets.
    std::memset(&descriptor_, 0, sizeof descriptor_);
    descriptor_.magic = EFFECT_MAGIC;
    descriptor_.dispatch = dispatchEntry;
    descriptor_.processAccumulate = processAccumulateEntry;
    descriptor_.setParameter = setParameterEntry;
    descriptor_.getParameter = getParameterEntry;
    descriptor_.programCount = programCount;
    descriptor_.parameterCount = parameterCount;
    // Starting values only; a derived effect with other pins changes them through setInputCount
    // and setOutputCount.
    descriptor_.inputCount = 1;
    descriptor_.outputCount = 2;
    descriptor_.flags = 0;
    descriptor_.latency = 0;
    descriptor_.rateRatio = 1.0f;
    // Stored as a CEffect pointer, the exact type fromDescriptor casts back to. Storing a derived
    // pointer here could give a wrong address after that cast.
    descriptor_.object = this;
    descriptor_.user = nullptr;
    descriptor_.uniqueId = EFFECT_DEFAULT_UNIQUE_ID;
    descriptor_.version = 1;
    // Filled in for every effect, even one that keeps the empty default. EFFECT_FLAG_REPLACING,
    // clear until setProcessesReplacing, tells the host whether the entry does real work.
    descriptor_.processOverwrite = processOverwriteEntry;
}

// The derived part of the effect is already gone when the editor is deleted here, so an editor's
// destructor must not rely on the derived effect's fields or overrides.
CEffect::~CEffect() {
    delete editor_;
    editor_ = nullptr;
}

// Registering null clears both the pointer and the flag, after which the editor opcodes answer 0.
void CEffect::registerEditor(CEditor* editor) {
    editor_ = editor;
    setFlag(EFFECT_FLAG_HAS_EDITOR, editor != nullptr);
}

// The host runs inside this call and receives the descriptor, so it may call back into the entries
// before the call returns. State the host could read should be up to date first.
int32_t CEffect::callHost(int32_t opcode, int32_t index, int32_t value, void* ptr, float opt) {
    if (!host_) return 0;
    return host_(&descriptor_, opcode, index, value, ptr, opt);
}

// The null test must come first, because reading magic dereferences the pointer. The magic number
// tells a foreign record apart, but the memory must still be readable.
CEffect* CEffect::fromDescriptor(EffectDescriptor* descriptor) {
    if (!descriptor || descriptor->magic != EFFECT_MAGIC) return nullptr;
    return static_cast<CEffect*>(descriptor->object);
}

// Changes the given bit and leaves the others: with flags 0x11, switching 0x10 off gives 0x11 &
// ~0x10 = 0x01.
void CEffect::setFlag(int32_t bit, bool on) {
    if (on)
        descriptor_.flags |= bit;
    else
        descriptor_.flags &= ~bit;
}

// --- 3. dispatcher -------------------------------------------------------------

int32_t CEffect::dispatch(int32_t opcode, int32_t index, int32_t value, void* ptr, float opt) {
    char* text = static_cast<char*>(ptr);
    switch (opcode) {
        case EFFECT_OPEN: open(); return 0;
        case EFFECT_CLOSE: close(); return 0;
        case EFFECT_SET_PROGRAM:
            // The range is checked here because setProgram stores what it gets. With three
            // programs, 0 to 2 pass and 3 or -1 is ignored.
            if (value >= 0 && value < programCount_) setProgram(value);
            return 0;
        case EFFECT_GET_PROGRAM: return getProgram();
        case EFFECT_SET_PROGRAM_NAME:
            if (text) setProgramName(text);
            return 0;
        case EFFECT_GET_PROGRAM_NAME:
            if (text) getProgramName(text);
            return 0;
        // For the three parameter texts only the buffer is checked; index passes through as it
        // came, so an override must handle one outside its range.
        case EFFECT_GET_PARAMETER_UNIT:
            if (text) getParameterUnit(index, text);
            return 0;
        case EFFECT_GET_PARAMETER_TEXT:
            if (text) getParameterText(index, text);
            return 0;
        case EFFECT_GET_PARAMETER_NAME:
            if (text) getParameterName(index, text);
            return 0;
        // The cast drops the fraction: a meter of 0.5 gives 16383.5 and answers 16383, while 1.0
        // answers 32767.
        case EFFECT_GET_METER: return static_cast<int32_t>(getMeter() * 32767.0f);
        case EFFECT_SET_SAMPLE_RATE: setSampleRate(opt); return 0;
        case EFFECT_SET_BLOCK_SIZE: setBlockSize(value); return 0;
        case EFFECT_SUSPEND_RESUME:
            if (value == 0)
                suspend();
            else
                resume();
            return 0;
        case EFFECT_EDITOR_GET_RECT:
            if (!editor_ || !ptr) return 0;
            return editor_->getRect(static_cast<EditorRect**>(ptr));
        case EFFECT_EDITOR_OPEN: return editor_ ? editor_->open(ptr) : 0;
        case EFFECT_EDITOR_CLOSE:
            if (editor_) editor_->close();
            return 0;
        case EFFECT_EDITOR_IDLE:
            if (editor_) editor_->idle();
            return 0;
        case EFFECT_IDENTIFY: return EFFECT_IDENTIFICATION;
        case EFFECT_GET_CHUNK:
            if (!ptr) return 0;
            return exportChunk(static_cast<void**>(ptr), index != 0);
        case EFFECT_SET_CHUNK:
            // Through this route importChunk gets a non-null pointer and at least one byte; a
            // direct caller has to ensure that itself.
            if (!ptr || value <= 0) return 0;
            return importChunk(ptr, value, index != 0);
        // An unknown opcode answers 0 and changes nothing.
        default: return 0;
    }
}

// --- 4. defaults -----------------------------------------------------------------

void CEffect::setParameter(int32_t, float) {}
float CEffect::getParameter(int32_t) { return 0.0f; }

// The value is set before the host hears of it, so a host that reads the parameter back during the
// callback finds the new one. The host is sent the value as passed in, not as stored.
void CEffect::setParameterAndReport(int32_t index, float value) {
    setParameter(index, value);
    callHost(HOST_OPCODE_PARAMETER_CHANGED, index, 0, nullptr, value);
}

// The default leaves the outputs untouched, so they hold their earlier contents.
void CEffect::processOverwrite(float**, float**, int32_t) {}
void CEffect::open() {}
void CEffect::close() {}
int32_t CEffect::getProgram() { return currentProgram_; }
void CEffect::setProgram(int32_t program) { currentProgram_ = program; }
// The base has no program names: it answers with an empty text.
void CEffect::setProgramName(char* text) { text[0] = '\0'; }
void CEffect::getProgramName(char* text) { text[0] = '\0'; }
void CEffect::getParameterUnit(int32_t, char* text) { text[0] = '\0'; }
void CEffect::getParameterText(int32_t, char* text) { text[0] = '\0'; }
void CEffect::getParameterName(int32_t, char* text) { text[0] = '\0'; }
float CEffect::getMeter() { return 0.0f; }
// Answers 0 without writing the data pointer, so a caller must look at the answer before using
// that pointer.
int32_t CEffect::exportChunk(void**, bool) { return 0; }
int32_t CEffect::importChunk(const void*, int32_t, bool) { return 0; }
// Relaxed order keeps each value whole but does not tie it to other writes: a reader may see a new
// rate together with the old block size.
void CEffect::setSampleRate(float rate) { sampleRate_.store(rate, std::memory_order_relaxed); }
void CEffect::setBlockSize(int32_t frames) { blockSize_.store(frames, std::memory_order_relaxed); }
void CEffect::suspend() {}
void CEffect::resume() {}
void CEffect::setUniqueId(int32_t id) { descriptor_.uniqueId = id; }
void CEffect::setInputCount(int32_t count) { descriptor_.inputCount = count; }
void CEffect::setOutputCount(int32_t count) { descriptor_.outputCount = count; }
void CEffect::setFlag0004(bool on) { setFlag(EFFECT_FLAG_0004, on); }
void CEffect::setFlag0002(bool on) { setFlag(EFFECT_FLAG_0002, on); }
void CEffect::setAcceptsMonoInput(bool on) { setFlag(EFFECT_FLAG_MONO_INPUT, on); }
void CEffect::setProcessesReplacing(bool on) { setFlag(EFFECT_FLAG_REPLACING, on); }
void CEffect::setUsesProgramChunks(bool on) { setFlag(EFFECT_FLAG_PROGRAM_CHUNKS, on); }
void CEffect::setReserved3(int32_t value) { descriptor_.reserved3 = value; }
void CEffect::setReserved4(int32_t value) { descriptor_.reserved4 = value; }
// Only the descriptor changes; no host callback is sent, so the host learns of a new latency when
// it next reads the field.
void CEffect::setLatency(int32_t samples) { descriptor_.latency = samples; }
float CEffect::getSampleRate() { return sampleRate_.load(std::memory_order_relaxed); }
int32_t CEffect::getBlockSize() { return blockSize_.load(std::memory_order_relaxed); }

// An answer of 0 is turned into 1, so this cannot show that the host refuses effects; code that
// needs to know must look at the raw callback answer.
int32_t CEffect::hostVersion() {
    if (!host_) return 1;
    const int32_t version = callHost(HOST_OPCODE_VERSION, 0, 0, nullptr, 0.0f);
    return version != 0 ? version : 1;
}

int32_t CEffect::hostCurrentId() { return callHost(HOST_OPCODE_CURRENT_ID, 0, 0, nullptr, 0.0f); }
int32_t CEffect::hostIdle() { return callHost(HOST_OPCODE_IDLE, 0, 0, nullptr, 0.0f); }

// The host's answer is inverted: 0 means connected. A host that answers 0 to opcodes it does not
// know therefore counts as connected, the same result as having no host.
bool CEffect::isInputConnected(int32_t pin) {
    if (!host_) return true;
    return callHost(HOST_OPCODE_PIN_CONNECTED, pin, 0, nullptr, 0.0f) == 0;
}

// The same request as for inputs; the 1 in value selects the output pins.
bool CEffect::isOutputConnected(int32_t pin) {
    if (!host_) return true;
    return callHost(HOST_OPCODE_PIN_CONNECTED, pin, 1, nullptr, 0.0f) == 0;
}

// The leading :: picks the free function. Without it the name would find this member again and
// recurse without end.
void CEffect::levelToText(float value, char* text) { ::levelToText(value, text); }

// Turns a period in samples into a frequency: 100 samples at 44100 give 441 Hz. Zero samples show
// as 0 instead of dividing by zero.
void CEffect::samplesToHzText(float samples, char* text) {
    ::floatToText(samples == 0.0f ? 0.0f : getSampleRate() / samples, text);
}

// Uses the rate at the time of the call: 441 samples at 44100 give 441 * 1000 / 44100 = 10 ms.
void CEffect::samplesToMsText(float samples, char* text) {
    ::floatToText(samples * 1000.0f / getSampleRate(), text);
}

void CEffect::floatToText(float value, char* text) { ::floatToText(value, text); }
void CEffect::intToText(int32_t value, char* text) { ::intToText(value, text); }
