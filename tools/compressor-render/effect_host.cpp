/*
 * Creates one compressor effect and runs it from the host side. The constructor identifies and
 * opens the effect and records its parameter descriptions; later calls go through dispatch or the
 * descriptor's function pointers, and the effect calls back into hostCallback, which finds this
 * object through descriptor->user. prepare belongs before process, since it sets the pins, rate
 * and block size. The meter hand-shake, band meters and curves reach the effect object itself by a
 * dynamic_cast. Without an accepted effect, effect_ stays null and calls into the effect are
 * skipped.
 */
#include "tools/compressor-render/effect_host.h"

#include <strings.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "effect/compressor_effect.h"
#include "effect/editor.h"
#include "effect/param_set.h"
#include "effect/program_chunk.h"

namespace {
constexpr std::int32_t kHostVersion = 1;
constexpr std::int32_t kMostParameters = 256;  // a bound for an effect that never says 0
}  // namespace

CEffectHost::CEffectHost() {
    EffectDescriptor* effect = createEffect(&CEffectHost::hostCallback);
    if (!effect) return;
    // The magic is compared first, so dispatch is called only on a descriptor that carries it. If
    // either test fails, effect_ stays null and isReady reports false.
    if (effect->magic != EFFECT_MAGIC ||
        effect->dispatch(effect, EFFECT_IDENTIFY, 0, 0, nullptr, 0.0f) != EFFECT_IDENTIFICATION) {
        return;  // not an effect of this system; leave it alone
    }
    // Set before the open call, so that a callback made during it already finds this host. effect_
    // must be set by then too, since dispatch answers 0 without it.
    effect->user = this;
    effect_ = effect;
    dispatch(EFFECT_OPEN);
    // Ends at the first index the effect refuses, so positions in parameters_ equal the effect's
    // own indices without gaps.
    for (std::int32_t i = 0; i < kMostParameters; ++i) {
        EffectParameterInfo info{};
        if (dispatch(EFFECT_GET_PARAMETER_INFO, i, EFFECT_PARAMETER_INFO_SIZE, &info) == 0) break;
        info.name[sizeof info.name - 1] = 0;
        info.label[sizeof info.label - 1] = 0;
        info.meaning[sizeof info.meaning - 1] = 0;
        // A count outside the texts array becomes 0, so a loop up to textCount stays inside it.
        if (info.textCount < 0 || info.textCount > EFFECT_PARAMETER_TEXTS) info.textCount = 0;
        for (auto& text : info.texts) text[sizeof text - 1] = 0;
        parameters_.push_back(info);
    }
}

CEffectHost::~CEffectHost() {
    if (effect_) dispatch(EFFECT_CLOSE);  // the entry destroys the effect
}

std::int32_t CEffectHost::hostCallback(EffectDescriptor* descriptor, std::int32_t opcode,
                                       std::int32_t index, std::int32_t, void*, float) {
    switch (opcode) {
        case HOST_OPCODE_VERSION: return kHostVersion;
        case HOST_OPCODE_PIN_CONNECTED: {
            // Pins are connected for the channels the file has (0 = connected).
            const auto* host =
                descriptor ? static_cast<const CEffectHost*>(descriptor->user) : nullptr;
            // For a mono file pin 0 gives 0 and pin 1 gives 1. With a null descriptor or user
            // there is no host to ask, and two channels are assumed.
            const int channels = host ? host->channels_ : 2;
            return index >= 0 && index < channels ? 0 : 1;
        }
        case HOST_OPCODE_IDLE: {
            const auto* host =
                descriptor ? static_cast<const CEffectHost*>(descriptor->user) : nullptr;
            if (host && host->idleHandler_) host->idleHandler_(host->idleContext_);
            return 1;
        }
        default: return 0;
    }
}

std::int32_t CEffectHost::dispatch(std::int32_t opcode, std::int32_t index, std::int32_t value,
                                   void* ptr, float opt) const {
    // Callers read the 0 returned without an effect as no answer: exportProgram then yields an
    // empty vector and parameterName an empty string.
    return effect_ ? effect_->dispatch(effect_, opcode, index, value, ptr, opt) : 0;
}

bool CEffectHost::loadProgram(const void* data, std::int32_t size) {
    if (!effect_ || (size != kProgramChunkSize && size != kProgramRecordSize)) return false;
    dispatch(EFFECT_SET_CHUNK, 1, size, const_cast<void*>(data));
    return true;
}

void CEffectHost::setProgramName(const char* name) {
    char text[kProgramNameSize] = {};
    // snprintf cuts a long name to kProgramNameSize - 1 characters and terminates it; the bytes
    // after a short name are already zero from the initialiser.
    std::snprintf(text, sizeof text, "%s", name);
    dispatch(EFFECT_SET_PROGRAM_NAME, 0, 0, text);
}

void CEffectHost::selectProgram(int program) { dispatch(EFFECT_SET_PROGRAM, 0, program); }

std::vector<std::uint8_t> CEffectHost::exportProgram() {
    void* data = nullptr;
    const std::int32_t size = dispatch(EFFECT_GET_CHUNK, 1, 0, &data);
    if (!data || size <= 0) return {};
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    return std::vector<std::uint8_t>(bytes,
                                     bytes + size);  // copy at once: the address is the effect's
}

std::string CEffectHost::parameterName(int index) const {
    char text[64] = {};
    dispatch(EFFECT_GET_PARAMETER_NAME, index, 0, text);
    text[sizeof text - 1] = 0;
    return text;
}

// Asks the effect for the names in index order, so the lowest index wins when two names differ
// only in case. An empty name is turned away first, since it would match a parameter whose name
// comes back empty.
int CEffectHost::findParameter(const std::string& name) const {
    if (name.empty()) return -1;
    for (int i = 0; i < int(parameters_.size()); ++i)
        if (strcasecmp(parameterName(i).c_str(), name.c_str()) == 0) return i;
    return -1;
}

void CEffectHost::setParameterValue(int index, float value) {
    // The text entry takes every parameter in its own unit. The shortest text
    // that reads back as the same float; no locale, no allocation.
    char text[64];
    // to_chars writes no terminator, so one byte is held back for the zero added below. The value
    // 0.1f becomes the text 0.1.
    const auto result = std::to_chars(text, text + sizeof text - 1, value);
    if (result.ec != std::errc()) return;
    *result.ptr = '\0';
    dispatch(EFFECT_TEXT_TO_PARAMETER, index, 0, text);
}

float CEffectHost::parameterValue(int index) const {
    if (!effect_) return 0.0f;
    const float v = effect_->getParameter(effect_, index);
    // From parameterCount on, the effect's value is passed on unscaled, even if a description was
    // recorded for that index.
    if (index < 0 || index >= int(parameters_.size()) || index >= effect_->parameterCount) return v;
    // The parameter entries carry the host-visible parameters normalised.
    const EffectParameterInfo& p = parameters_[std::size_t(index)];
    // With min -60, max 0 and v 0.25 the result is -60 + 60 * 0.25 = -45.
    return p.min + (p.max - p.min) * v;
}

std::int32_t CEffectHost::prepare(double sampleRate, std::int32_t blockSize, int channels) {
    if (!effect_) return 0;
    // Stored before the calls below, so that a pin query made during them sees the new channel
    // count. Rate and block size change between suspend (0) and resume (1), and the latency is
    // read last, when both are in place.
    channels_ = channels;
    dispatch(EFFECT_SUSPEND_RESUME, 0, 0);
    dispatch(EFFECT_SET_SAMPLE_RATE, 0, 0, nullptr, float(sampleRate));
    dispatch(EFFECT_SET_BLOCK_SIZE, 0, blockSize);
    dispatch(EFFECT_SUSPEND_RESUME, 0, 1);
    return effect_->latency;
}

float CEffectHost::takeMeter() {
    if (!effect_) return -1.0f;
    // Read before setPeakTaken, because that flag lets the effect replace the value with a fresh
    // one.
    const float value = effect_->getParameter(effect_, kParamPeak);
    auto* compressor = dynamic_cast<CCompressorEffect*>(CEffect::fromDescriptor(effect_));
    if (compressor && compressor->paramSet()) compressor->paramSet()->setPeakTaken(1);
    return value;
}

void CEffectHost::showMeter(float value) {
    if (effect_) effect_->setParameter(effect_, kParamPeak, value);
}

bool CEffectHost::readBandMeters(dsp::CBandMeterPublisher::Reading& reading) const {
    auto* compressor =
        effect_ ? dynamic_cast<CCompressorEffect*>(CEffect::fromDescriptor(effect_)) : nullptr;
    return compressor && compressor->bandMeters().read(reading);
}

void CEffectHost::showBandMeters(const dsp::CBandMeterPublisher::Reading& reading) {
    auto* compressor =
        effect_ ? dynamic_cast<CCompressorEffect*>(CEffect::fromDescriptor(effect_)) : nullptr;
    if (compressor) compressor->bandMeters().publish(reading);
}

bool CEffectHost::readCurves(void* target) const {
    auto* compressor =
        effect_ ? dynamic_cast<CCompressorEffect*>(CEffect::fromDescriptor(effect_)) : nullptr;
    // The target needs room for kCurveBlobSize bytes. The result is false without a compressor or
    // its parameter set.
    return compressor && compressor->paramSet() &&
           compressor->paramSet()->getData(kParamCurves, target, kCurveBlobSize, 0);
}

bool CEffectHost::writeCurves(const void* source) {
    auto* compressor =
        effect_ ? dynamic_cast<CCompressorEffect*>(CEffect::fromDescriptor(effect_)) : nullptr;
    if (!compressor || !compressor->paramSet()) return false;
    compressor->paramSet()->setData(kParamCurves, source, kCurveBlobSize, 0);
    return true;
}

std::int32_t CEffectHost::blockFramesFor(double sampleRate) {
    // 44100 Hz gives 1764 frames and 48000 Hz gives 1920; other rates go to the nearest whole
    // frame.
    return std::int32_t(std::lround(sampleRate * 0.04));
}

void CEffectHost::process(float** inputs, float** outputs, std::int32_t frames) {
    if (effect_) effect_->processOverwrite(effect_, inputs, outputs, frames);
}

bool CEffectHost::hasEditor() const {
    return effect_ && (effect_->flags & EFFECT_FLAG_HAS_EDITOR) != 0;
}

bool CEffectHost::editorSize(int& width, int& height) const {
    EditorRect* rect = nullptr;
    if (!hasEditor() || dispatch(EFFECT_EDITOR_GET_RECT, 0, 0, &rect) == 0 || !rect) return false;
    width = rect->right - rect->left;
    height = rect->bottom - rect->top;
    // An empty rectangle gives false although width and height are written by then; without a
    // rectangle both stay untouched.
    return width > 0 && height > 0;
}

bool CEffectHost::openEditor(void* window) {
    return hasEditor() && dispatch(EFFECT_EDITOR_OPEN, 0, 0, window) != 0;
}

void CEffectHost::idleEditor() {
    if (hasEditor()) dispatch(EFFECT_EDITOR_IDLE);
}

void CEffectHost::closeEditor() {
    if (hasEditor()) dispatch(EFFECT_EDITOR_CLOSE);
}

void CEffectHost::setIdleHandler(void (*handler)(void* context), void* context) {
    // hostCallback hands the context back unchanged, so it has to stay valid while the handler is
    // set. A null handler turns the call off.
    idleHandler_ = handler;
    idleContext_ = context;
}
