// compressor_plugin.h: CCompressorPlugin, one instance of the compressor as an
// LV2 plugin. It hosts the effect through its descriptor (CEffectHost) and
// adapts it to what an LV2 host does:
//   - blocks of any length: a FIFO collects the host's frames and runs the
//     effect on whole 40 ms blocks, so the sound does not depend on the host's
//     block sizes; the reported latency is the effect's plus one block;
//   - control ports: read at the start of run(), checked and clamped, and
//     passed on only when they changed; a new band count is built by the
//     host's worker when it offers one (the effect allocates for it);
//   - state: the current program as the effect's own program chunk;
//   - the band curves on the message ports (curve_messages.h): a patch:Set
//     from the UI goes to the host's worker, which writes the curves into
//     the effect and hands the repaired curves back; the plugin keeps the
//     curves it last told of in curvesOut_ and sends them as a patch:Set
//     when the UI asks (patch:Get) and whenever they changed (a message, a
//     restored state or preset).
//   - meters: the Peak port, and every band's input level and gain
//     reduction on ports of their own, taken after each block from what the
//     effect publishes for its editor (lock-free);
//   - bypass (the enabled port off): the input delayed by the reported
//     latency, as the demo's Bypass plays it, so the sound does not jump in
//     time; a switch either way crossfades over 10 ms, and the effect keeps
//     running meanwhile, ready to come back.
// run() allocates nothing, takes no lock and does no I/O (apart from a band
// count change or a curve message without a worker, see above).
#pragma once

#include <lv2/atom/atom.h>
#include <lv2/atom/forge.h>
#include <lv2/core/lv2.h>
#include <lv2/state/state.h>
#include <lv2/urid/urid.h>
#include <lv2/worker/worker.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "dsp/band_curve_record.h"
#include "lv2/control_ports.h"
#include "lv2/curve_messages.h"
#include "lv2/plugin_uris.h"
#include "tools/compressor-render/effect_host.h"

class CCompressorPlugin {
public:
    // Null when the rate is unusable or the effect cannot be built.
    static std::unique_ptr<CCompressorPlugin> create(double sampleRate,
                                                     const LV2_Feature* const* features);

    void connectPort(std::uint32_t port, void* data);
    void activate();
    void run(std::uint32_t frames);

    LV2_State_Status save(LV2_State_Store_Function store, LV2_State_Handle handle);
    LV2_State_Status restore(LV2_State_Retrieve_Function retrieve, LV2_State_Handle handle);
    LV2_Worker_Status work(LV2_Worker_Respond_Function respond, LV2_Worker_Respond_Handle handle,
                           std::uint32_t size, const void* data);
    LV2_Worker_Status workResponse(std::uint32_t size, const void* data);

    std::int32_t latency() const { return latency_; }

private:
    CCompressorPlugin() = default;
    bool prepare(double sampleRate);
    void applyControls();
    void takeAppliedFromEffect();
    void readMessages();
    void writeMessages();
    void takeCurvesFromEffect();
    float enabledTarget() const;
    void mixBypass(std::uint32_t done, std::uint32_t span);
    void takeBandMeters();

    CEffectHost host_;
    double sampleRate_ = 0.0;
    std::vector<lv2port::ControlPort> controls_;  // inputs in port order
    lv2port::ControlPort meter_;
    std::vector<const float*> controlPorts_;
    std::vector<float> applied_;  // last value passed on, in the port's unit

    const float* audioIn_[2] = {nullptr, nullptr};
    float* audioOut_[2] = {nullptr, nullptr};
    float* meterPort_ = nullptr;
    float* bandMeterPorts_[2 * lv2port::kMeteredBands] = {};  // level, reduction per band
    float* latencyPort_ = nullptr;
    const float* enabledPort_ = nullptr;
    const LV2_Atom_Sequence* messagesIn_ = nullptr;
    LV2_Atom_Sequence* messagesOut_ = nullptr;

    // FIFO: the host's frames go into blockIn_ at position_ while the
    // previous block's result leaves blockOut_ from the same position.
    std::int32_t blockFrames_ = 0;
    std::int32_t latency_ = 0;
    std::int32_t position_ = 0;
    std::vector<float> fifo_;
    float* blockIn_[2] = {nullptr, nullptr};
    float* blockOut_[2] = {nullptr, nullptr};
    float meterValue_ = 0.0f;
    float bandMeterValues_[2 * lv2port::kMeteredBands] = {};  // in the ports' units

    // Bypass: the dry input delayed by latency_ frames (a ring per channel),
    // and the share of the effect's output in what leaves, moving by
    // fadeStep_ per frame towards 1 (enabled) or 0 (bypassed).
    std::vector<float> dry_;
    float* dryRing_[2] = {nullptr, nullptr};
    std::int32_t dryPosition_ = 0;
    float wet_ = 1.0f;
    float wetTarget_ = 1.0f;
    float fadeStep_ = 1.0f;

    LV2_URID programKey_ = 0;
    LV2_URID chunkType_ = 0;
    LV2_Worker_Schedule* schedule_ = nullptr;

    // The curve messages (no messages without the URID map).
    bool messagesMapped_ = false;
    CurveMessageUris uris_;
    LV2_Atom_Forge forge_{};
    unsigned char curvesOut_[dsp::kCurveBlobSize] = {};
    bool curvesToSend_ = false;
};
