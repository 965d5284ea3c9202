// compressor_plugin.cpp
//   1. creation, ports, activation
//   2. run: controls, FIFO
//   3. curve messages
//   4. state and worker
#include "lv2/compressor_plugin.h"

#include <lv2/atom/atom.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "effect/param_set.h"
#include "effect/program_chunk.h"
#include "lv2/feature_list.h"

namespace {

// The rates the effect is built for (the renderer takes the same).
constexpr double kMinRate = 8000.0;
constexpr double kMaxRate = 384000.0;

// How long a switch of the enabled port takes to cross over.
constexpr double kBypassFadeSeconds = 0.010;

// Worker messages: one parameter in the effect's unit, or the band curves
// (told apart by their sizes).
struct ParameterMessage {
    std::int32_t parameter;
    float value;
};
struct CurvesMessage {
    unsigned char curves[dsp::kCurveBlobSize];
};
static_assert(sizeof(CurvesMessage) != sizeof(ParameterMessage));
static_assert(lv2port::kMeteredBands == dsp::CBandMeterPublisher::kMaxBands);

}  // namespace

// --- 1. creation, ports, activation ------------------------------------------

std::unique_ptr<CCompressorPlugin> CCompressorPlugin::create(double sampleRate,
                                                             const LV2_Feature* const* features) {
    if (!std::isfinite(sampleRate) || sampleRate < kMinRate || sampleRate > kMaxRate)
        return nullptr;
    std::unique_ptr<CCompressorPlugin> plugin(new (std::nothrow) CCompressorPlugin());
    if (!plugin || !plugin->host_.isReady()) return nullptr;

    if (auto* map = static_cast<const LV2_URID_Map*>(lv2feature::find(features, LV2_URID__map))) {
        plugin->programKey_ = map->map(map->handle, kProgramStateKey);
        plugin->chunkType_ = map->map(map->handle, LV2_ATOM__Chunk);
        plugin->uris_.map(*map);
        lv2_atom_forge_init(&plugin->forge_, const_cast<LV2_URID_Map*>(map));
        plugin->messagesMapped_ = true;
    }
    plugin->schedule_ = static_cast<LV2_Worker_Schedule*>(
        const_cast<void*>(lv2feature::find(features, LV2_WORKER__schedule)));

    std::vector<lv2port::ControlPort> ports = lv2port::readControlPorts();
    plugin->meter_ = ports.back();
    ports.pop_back();
    plugin->controls_ = std::move(ports);
    plugin->controlPorts_.assign(plugin->controls_.size(), nullptr);
    plugin->applied_.assign(plugin->controls_.size(), 0.0f);
    if (!plugin->prepare(sampleRate)) return nullptr;
    plugin->takeAppliedFromEffect();
    plugin->takeCurvesFromEffect();
    return plugin;
}

bool CCompressorPlugin::prepare(double sampleRate) {
    sampleRate_ = sampleRate;
    blockFrames_ = CEffectHost::blockFramesFor(sampleRate);
    const std::int32_t effectLatency = host_.prepare(sampleRate, blockFrames_, 2);
    if (effectLatency < 0) return false;
    latency_ = effectLatency + blockFrames_;
    fifo_.assign(std::size_t(blockFrames_) * 4, 0.0f);
    for (int c = 0; c < 2; ++c) {
        blockIn_[c] = fifo_.data() + std::size_t(blockFrames_) * c;
        blockOut_[c] = fifo_.data() + std::size_t(blockFrames_) * (2 + c);
    }
    position_ = 0;
    meterValue_ = 0.0f;
    for (int b = 0; b < lv2port::kMeteredBands; ++b) {
        bandMeterValues_[2 * b] = lv2port::bandLevelToPort(0.0f);
        bandMeterValues_[2 * b + 1] = lv2port::bandGainToPort(1.0f);
    }
    dry_.assign(std::size_t(latency_) * 2, 0.0f);
    dryRing_[0] = dry_.data();
    dryRing_[1] = dry_.data() + latency_;
    dryPosition_ = 0;
    fadeStep_ = float(1.0 / std::max(1.0, kBypassFadeSeconds * sampleRate));
    // A fresh start is where the switch already stands: nothing to fade.
    wetTarget_ = enabledTarget();
    wet_ = wetTarget_;
    return true;
}

void CCompressorPlugin::connectPort(std::uint32_t port, void* data) {
    const std::uint32_t controls = std::uint32_t(controls_.size());
    const lv2port::PortLayout layout = lv2port::portLayout(controls);
    if (port == lv2port::kInputLeft || port == lv2port::kInputRight)
        audioIn_[port - lv2port::kInputLeft] = static_cast<const float*>(data);
    else if (port == lv2port::kOutputLeft || port == lv2port::kOutputRight)
        audioOut_[port - lv2port::kOutputLeft] = static_cast<float*>(data);
    else if (port >= lv2port::kFirstControl && port < lv2port::kFirstControl + controls)
        controlPorts_[port - lv2port::kFirstControl] = static_cast<const float*>(data);
    else if (port == layout.meter)
        meterPort_ = static_cast<float*>(data);
    else if (port == layout.latency)
        latencyPort_ = static_cast<float*>(data);
    else if (port == layout.enabled)
        enabledPort_ = static_cast<const float*>(data);
    else if (port == layout.messagesIn)
        messagesIn_ = static_cast<const LV2_Atom_Sequence*>(data);
    else if (port == layout.messagesOut)
        messagesOut_ = static_cast<LV2_Atom_Sequence*>(data);
    else if (port >= layout.bandMeters && port < layout.count)
        bandMeterPorts_[port - layout.bandMeters] = static_cast<float*>(data);
}

// A fresh start: the effect is set up anew (clean filters and delays), the
// FIFO holds silence.
void CCompressorPlugin::activate() { prepare(sampleRate_); }

// --- 2. run ------------------------------------------------------------------

void CCompressorPlugin::applyControls() {
    for (std::size_t k = 0; k < controls_.size(); ++k) {
        if (!controlPorts_[k]) continue;
        float value = *controlPorts_[k];
        const lv2port::ControlPort& port = controls_[k];
        if (!lv2port::sanitizePortValue(port, value) || value == applied_[k]) continue;
        applied_[k] = value;
        const ParameterMessage message{port.parameter, lv2port::portToEffect(port, value)};
        if (message.parameter == int(kParamBands) && schedule_ &&
            schedule_->schedule_work(schedule_->handle, sizeof message, &message) ==
                LV2_WORKER_SUCCESS)
            continue;
        host_.setParameterValue(message.parameter, message.value);
    }
}

// Enabled unless the port says off (0 or below); no port, or no number in
// it, keeps what holds now.
float CCompressorPlugin::enabledTarget() const {
    if (!enabledPort_ || !std::isfinite(*enabledPort_)) return enabledPort_ ? wetTarget_ : 1.0f;
    return *enabledPort_ > 0.0f ? 1.0f : 0.0f;
}

// Feeds the host's frames [done, done + span), already in blockIn_ at
// position_, through the dry delay, and mixes the delayed input into the
// outputs as far as the bypass stands: untouched when enabled, exactly the
// delayed input when bypassed.
void CCompressorPlugin::mixBypass(std::uint32_t done, std::uint32_t span) {
    const std::int32_t length = latency_;
    if (wet_ == 1.0f && wetTarget_ == 1.0f) {
        // Enabled: the outputs stay; the delay only takes the input, in at
        // most two pieces (a span is shorter than the delay).
        const std::int32_t first = std::min(std::int32_t(span), length - dryPosition_);
        for (int c = 0; c < 2; ++c) {
            const float* from = blockIn_[c] + position_;
            std::memcpy(dryRing_[c] + dryPosition_, from, std::size_t(first) * sizeof(float));
            std::memcpy(dryRing_[c], from + first,
                        std::size_t(std::int32_t(span) - first) * sizeof(float));
        }
        dryPosition_ = (dryPosition_ + std::int32_t(span)) % length;
        return;
    }
    for (std::uint32_t i = 0; i < span; ++i) {
        const bool settled = wet_ == wetTarget_;
        if (!settled)
            wet_ = wetTarget_ > wet_ ? std::min(wetTarget_, wet_ + fadeStep_)
                                     : std::max(wetTarget_, wet_ - fadeStep_);
        for (int c = 0; c < 2; ++c) {
            float& slot = dryRing_[c][dryPosition_];
            const float dry = slot;
            slot = blockIn_[c][position_ + std::int32_t(i)];
            if (!audioOut_[c] || (settled && wet_ == 1.0f)) continue;
            float& out = audioOut_[c][done + i];
            out = settled ? dry : out * wet_ + dry * (1.0f - wet_);
        }
        if (++dryPosition_ == length) dryPosition_ = 0;
    }
}

void CCompressorPlugin::run(std::uint32_t frames) {
    applyControls();
    readMessages();
    wetTarget_ = enabledTarget();
    if (latencyPort_) *latencyPort_ = float(latency_);

    std::uint32_t done = 0;
    while (done < frames) {
        const std::uint32_t span = std::min(frames - done, std::uint32_t(blockFrames_ - position_));
        // All inputs first: a host may hand the same buffer in and out.
        for (int c = 0; c < 2; ++c) {
            float* into = blockIn_[c] + position_;
            if (audioIn_[c])
                std::memcpy(into, audioIn_[c] + done, span * sizeof(float));
            else
                std::fill(into, into + span, 0.0f);
        }
        for (int c = 0; c < 2; ++c)
            if (audioOut_[c])
                std::memcpy(audioOut_[c] + done, blockOut_[c] + position_, span * sizeof(float));
        mixBypass(done, span);
        position_ += std::int32_t(span);
        done += span;
        if (position_ == blockFrames_) {
            host_.process(blockIn_, blockOut_, blockFrames_);
            meterValue_ = host_.takeMeter();
            takeBandMeters();
            position_ = 0;
        }
    }
    if (meterPort_) *meterPort_ = std::clamp(meterValue_, meter_.minimum, meter_.maximum);
    for (int k = 0; k < 2 * lv2port::kMeteredBands; ++k)
        if (bandMeterPorts_[k]) *bandMeterPorts_[k] = bandMeterValues_[k];
    writeMessages();
}

// The bands the effect does not use show silence and no reduction.
void CCompressorPlugin::takeBandMeters() {
    dsp::CBandMeterPublisher::Reading reading;
    if (!host_.readBandMeters(reading)) return;
    for (int b = 0; b < lv2port::kMeteredBands; ++b) {
        const bool used = b < reading.bands;
        bandMeterValues_[2 * b] = lv2port::bandLevelToPort(used ? reading.level[b] : 0.0f);
        bandMeterValues_[2 * b + 1] = lv2port::bandGainToPort(used ? reading.gain[b] : 1.0f);
    }
}

// --- 3. curve messages -------------------------------------------------------

void CCompressorPlugin::readMessages() {
    if (!messagesIn_ || !messagesMapped_) return;
    // The host gave the sequence; its events are checked against its size.
    const std::uint32_t total = messagesIn_->atom.size;
    if (total < sizeof(LV2_Atom_Sequence_Body)) return;
    const auto* body = reinterpret_cast<const std::uint8_t*>(&messagesIn_->body);
    std::uint32_t offset = sizeof(LV2_Atom_Sequence_Body);
    while (offset + sizeof(LV2_Atom_Event) <= total) {
        const auto* event = reinterpret_cast<const LV2_Atom_Event*>(body + offset);
        const std::uint32_t available = total - offset - std::uint32_t(sizeof(event->time));
        const void* curves = nullptr;
        switch (readCurveMessage(uris_, &event->body, available, &curves)) {
            case CurveMessage::Get: curvesToSend_ = true; break;
            case CurveMessage::Set: {
                CurvesMessage message;
                std::memcpy(message.curves, curves, sizeof message.curves);
                if (schedule_ && schedule_->schedule_work(schedule_->handle, sizeof message,
                                                          &message) == LV2_WORKER_SUCCESS)
                    break;
                // No worker: written here (the set's writer lock, never held long).
                host_.writeCurves(message.curves);
                takeCurvesFromEffect();
                break;
            }
            case CurveMessage::Other: break;
        }
        if (event->body.size > total - offset - sizeof(LV2_Atom_Event)) break;
        offset += (std::uint32_t(sizeof(LV2_Atom_Event)) + event->body.size + 7u) & ~7u;
    }
}

// Every run leaves a well-formed sequence on the output, empty when there is
// nothing to tell; curves that do not fit wait for the next run.
void CCompressorPlugin::writeMessages() {
    if (!messagesOut_) return;
    const std::uint32_t capacity = messagesOut_->atom.size;
    if (!messagesMapped_ || capacity < sizeof(LV2_Atom_Sequence_Body)) {
        if (capacity >= sizeof(LV2_Atom_Sequence_Body))
            messagesOut_->atom.size = sizeof(LV2_Atom_Sequence_Body);
        return;
    }
    lv2_atom_forge_set_buffer(&forge_, reinterpret_cast<std::uint8_t*>(messagesOut_),
                              sizeof(LV2_Atom) + capacity);
    LV2_Atom_Forge_Frame sequence;
    if (!lv2_atom_forge_sequence_head(&forge_, &sequence, 0)) return;
    // A forge that runs out of room leaves a half-written event behind, so
    // the room is checked first: the event is its time, the object's header
    // and the two properties (the chunk with its header).
    constexpr std::uint32_t kCurvesEventSize = 8 + 16 + 24 + 16 + dsp::kCurveBlobSize + 8;
    if (curvesToSend_ && sizeof(LV2_Atom) + capacity - forge_.offset >= kCurvesEventSize &&
        lv2_atom_forge_frame_time(&forge_, 0) && forgeCurvesSet(forge_, uris_, curvesOut_))
        curvesToSend_ = false;
    lv2_atom_forge_pop(&forge_, &sequence);
}

// What the effect holds now becomes what the UI is told next.
void CCompressorPlugin::takeCurvesFromEffect() {
    if (host_.readCurves(curvesOut_)) curvesToSend_ = true;
}

// --- 4. state and worker -----------------------------------------------------

LV2_State_Status CCompressorPlugin::save(LV2_State_Store_Function store, LV2_State_Handle handle) {
    if (!programKey_ || !chunkType_) return LV2_STATE_ERR_NO_FEATURE;
    const std::vector<std::uint8_t> program = host_.exportProgram();
    if (program.empty()) return LV2_STATE_ERR_UNKNOWN;
    return store(handle, programKey_, program.data(), program.size(), chunkType_,
                 LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE);
}

// Only a whole program chunk (1360 bytes, or 1424 with the name) of type
// Chunk replaces the program; anything else keeps the current one. The
// effect repairs what the chunk holds (ranges, curves).
LV2_State_Status CCompressorPlugin::restore(LV2_State_Retrieve_Function retrieve,
                                            LV2_State_Handle handle) {
    if (!programKey_ || !chunkType_) return LV2_STATE_ERR_NO_FEATURE;
    std::size_t size = 0;
    std::uint32_t type = 0, flags = 0;
    const void* data = retrieve(handle, programKey_, &size, &type, &flags);
    if (!data) return LV2_STATE_ERR_NO_PROPERTY;
    if (type != chunkType_) return LV2_STATE_ERR_BAD_TYPE;
    if (size != std::size_t(kProgramChunkSize) && size != std::size_t(kProgramRecordSize))
        return LV2_STATE_ERR_UNKNOWN;
    if (!host_.loadProgram(data, std::int32_t(size))) return LV2_STATE_ERR_UNKNOWN;
    takeAppliedFromEffect();
    takeCurvesFromEffect();
    return LV2_STATE_SUCCESS;
}

LV2_Worker_Status CCompressorPlugin::work(LV2_Worker_Respond_Function respond,
                                          LV2_Worker_Respond_Handle handle, std::uint32_t size,
                                          const void* data) {
    if (data && size == sizeof(CurvesMessage)) {
        // Written here, off the audio thread; the repaired curves go back to
        // run() as the response, to be told to the UI.
        CurvesMessage message;
        std::memcpy(&message, data, sizeof message);
        if (!host_.writeCurves(message.curves)) return LV2_WORKER_ERR_UNKNOWN;
        host_.readCurves(message.curves);
        if (respond) respond(handle, sizeof message, &message);
        return LV2_WORKER_SUCCESS;
    }
    if (!data || size != sizeof(ParameterMessage)) return LV2_WORKER_ERR_UNKNOWN;
    ParameterMessage message;
    std::memcpy(&message, data, sizeof message);
    host_.setParameterValue(message.parameter, message.value);
    return LV2_WORKER_SUCCESS;
}

LV2_Worker_Status CCompressorPlugin::workResponse(std::uint32_t size, const void* data) {
    if (!data || size != sizeof(CurvesMessage)) return LV2_WORKER_SUCCESS;
    std::memcpy(curvesOut_, data, sizeof curvesOut_);
    curvesToSend_ = true;
    return LV2_WORKER_SUCCESS;
}

// The ports count as passed on with the effect's present values, so a host
// that restores the same values to the ports does not apply them again.
void CCompressorPlugin::takeAppliedFromEffect() {
    for (std::size_t k = 0; k < controls_.size(); ++k)
        applied_[k] =
            lv2port::effectToPort(controls_[k], host_.parameterValue(controls_[k].parameter));
}
