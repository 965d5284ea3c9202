// dynamics_engine.cpp: CDynamicsEngine.
//
// Contents: construction, hand-over, paths and crossfades, audio side,
// parameters, rebuild.
#include "dsp/dynamics_engine.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <new>
#include <thread>

#include "dsp/pass_through.h"

namespace dsp {

namespace {

// Truncation toward zero that never meets undefined behaviour: values that
// are not finite or do not fit an int give `fallback`.
int truncated(float v, int fallback) {
    if (!(v > -2147483520.0f && v < 2147483520.0f)) return fallback;
    return static_cast<int>(v);
}

int saneSampleRate(double rate) {
    if (!(rate >= 1.0 && rate <= 10000000.0)) return 44100;
    return static_cast<int>(rate);
}

}  // namespace

// ---- construction -------------------------------------------------------------------------------

CDynamicsEngine::CDynamicsEngine(int maxFrames, int channels, double sampleRate, int outputs)
    : m_curveTable(1e-6f, 1.0f, 1e-6f, 1.0f, CCurveTable::kGainForm, CBandCompressor::kTableSize),
      m_meterSlew(kMeterRise, kMeterFall),
      m_softClip(std::max(channels, 1)),
      m_ramp(std::max(maxFrames, 1)),
      m_sampleRate(sampleRate),
      m_channels(std::max(channels, 1)),
      m_outputs(outputs > 0 ? outputs : std::max(channels, 1)),
      m_maxFrames(std::max(maxFrames, 1)) {
    const std::size_t ch = static_cast<std::size_t>(m_channels);
    const std::size_t frames = static_cast<std::size_t>(m_maxFrames);
    const auto channelsOf = [&](std::vector<float>& data, auto& pointers) {
        data.assign(ch * frames, 0.0f);
        pointers.clear();
        for (std::size_t c = 0; c < ch; ++c) pointers.push_back(&data[c * frames]);
    };
    channelsOf(m_scratchData, m_scratch);
    channelsOf(m_pathData, m_pathOut);
    channelsOf(m_clipData, m_clipOut);
    channelsOf(m_inputData, m_inputIn);
    m_gainRamp.assign(frames, 1.0f);
    m_inPiece.assign(ch, nullptr);
    m_outPiece.assign(static_cast<std::size_t>(m_outputs), nullptr);

    const int rate = saneSampleRate(m_sampleRate);
    m_active = std::make_unique<CSignalPath>(rate, m_channels, m_maxFrames, 1, kMaxCrossoverOrder);
    m_spare = std::make_unique<CSignalPath>(rate, m_channels, m_maxFrames, 1, kMaxCrossoverOrder);
    // With one band neither border exists; kept so the outer borders are
    // stated where the splitter is made.
    m_active->splitter().setBorder(Hertz{CFilterBank::kLowestBorder}, 0);
    m_active->splitter().setBorder(Hertz{static_cast<float>(rate) * 0.5f}, m_bandCount);
    m_maxLatency = m_active->maxLatency();
    m_warmUpFrames = m_maxLatency + m_maxFrames;
}

CDynamicsEngine::~CDynamicsEngine() {
    collectRetired();
    delete m_incoming.exchange(nullptr);
}

// ---- hand-over ----------------------------------------------------------------------------------

bool CDynamicsEngine::enterBlock() {
    m_busy.store(1, std::memory_order_seq_cst);
    if (m_guard.load(std::memory_order_seq_cst) != 0) {
        m_busy.store(0, std::memory_order_release);
        return false;
    }
    return true;
}

void CDynamicsEngine::leaveBlock() { m_busy.store(0, std::memory_order_release); }

void CDynamicsEngine::raiseGuardAndWait() {
    m_guard.fetch_add(1, std::memory_order_seq_cst);
    while (m_busy.load(std::memory_order_seq_cst) != 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(kChangeWaitMs));
}

void CDynamicsEngine::lowerGuard() {
    int g = m_guard.load(std::memory_order_relaxed);
    while (g > 0 && !m_guard.compare_exchange_weak(g, g - 1, std::memory_order_seq_cst)) {
    }
}

void CDynamicsEngine::publish(std::unique_ptr<CSignalPath> path) {
    // A request the audio thread has not taken yet is outdated by this one.
    delete m_incoming.exchange(path.release(), std::memory_order_acq_rel);
}

void CDynamicsEngine::collectRetired() {
    for (auto& slot : m_retired) delete slot.exchange(nullptr, std::memory_order_acq_rel);
}

// ---- paths and crossfades (audio side) ----------------------------------------------------------

template <typename Apply>
void CDynamicsEngine::forEachPath(Apply&& apply) {
    apply(*m_active);
    if (m_next) apply(*m_next);
}

void CDynamicsEngine::configure(CSignalPath& path) {
    path.setMode(m_mode);
    for (int k = 1; k <= kBorderCount; ++k)
        if (m_settings.borderHz[k] != 0.0f) path.setBorder(m_settings.borderHz[k], k);
    for (int b = 0; b < kMaxBands; ++b)
        path.splitter().setBandGain(Decibels{m_settings.bandGainDb[b]}, b);
    path.splitter().setSolo(m_solo != 0 ? m_activeBand : -1);
    applyCurves(path);
}

bool CDynamicsEngine::needsNewStructure(const CSignalPath& path) const {
    if (path.mode() != m_mode) return true;
    for (int k = 1; k < path.bandCount(); ++k)
        if (m_settings.borderHz[k] != 0.0f && path.border(k) != m_settings.borderHz[k]) return true;
    return false;
}

bool CDynamicsEngine::structureChangeDue() const {
    return m_next || m_incoming.load(std::memory_order_acquire) != nullptr ||
           needsNewStructure(*m_active);
}

int CDynamicsEngine::freeRetiredSlots() const {
    int n = 0;
    for (const auto& slot : m_retired)
        if (slot.load(std::memory_order_acquire) == nullptr) ++n;
    return n;
}

bool CDynamicsEngine::retire(CSignalPath* path) {
    for (auto& slot : m_retired) {
        CSignalPath* empty = nullptr;
        if (slot.compare_exchange_strong(empty, path, std::memory_order_acq_rel)) return true;
    }
    return false;
}

// At the start of a block without a crossfade: a new band count from the
// mailbox first, else a mode or border change on the spare path.
void CDynamicsEngine::startCrossfade() {
    if (freeRetiredSlots() >= 3) {
        if (CSignalPath* incoming = m_incoming.exchange(nullptr, std::memory_order_acq_rel)) {
            m_next.reset(incoming);
            m_nextSpare = m_next->detachSpare();
        }
    }
    if (!m_next && needsNewStructure(*m_active)) {
        if (m_spare && m_spare->bandCount() == m_active->bandCount()) {
            m_spare->reset();
            m_next = std::move(m_spare);
        } else {
            // No second path to fade to: the change takes place in this one.
            configure(*m_active);
            return;
        }
    }
    if (!m_next) return;
    configure(*m_next);
    m_nextFrames = 0;
    if (m_fresh.load(std::memory_order_relaxed) != 0) finishCrossfade();  // nothing to fade from
}

// Audio side: the next path is heard alone from now on. Paths of another
// band count go to the retired slots, for the changing thread to free.
void CDynamicsEngine::finishCrossfade() {
    std::unique_ptr<CSignalPath> old = std::move(m_active);
    m_active = std::move(m_next);
    m_bandCount = m_active->bandCount();
    if (m_nextSpare) {
        if (m_spare && retire(m_spare.get())) (void)m_spare.release();
        m_spare = std::move(m_nextSpare);
    }
    if (!m_spare && old->bandCount() == m_bandCount) {
        m_spare = std::move(old);
    } else if (retire(old.get())) {
        (void)old.release();
    }
    // Should the slots ever be full, old is freed here rather than leaked.
}

// Changing side, guard raised: the newest structure at once.
void CDynamicsEngine::endCrossfadeNow() {
    if (!m_next) return;
    std::unique_ptr<CSignalPath> old = std::move(m_active);
    m_active = std::move(m_next);
    m_bandCount = m_active->bandCount();
    if (m_nextSpare) m_spare = std::move(m_nextSpare);
    if (!m_spare && old->bandCount() == m_bandCount) m_spare = std::move(old);
}

// ---- audio side ---------------------------------------------------------------------------------

const float* const* CDynamicsEngine::sanitized(const float* const* in, int frames) {
    // An exponent of all ones is an infinity or a NaN; the test runs
    // vectorised over whole channels, the copy only when one is found.
    unsigned found = 0;
    for (int c = 0; c < m_channels; ++c) {
        const float* x = in[c];
        for (int i = 0; i < frames; ++i) {
            std::uint32_t bits;
            std::memcpy(&bits, &x[i], sizeof bits);
            found |= (bits & 0x7f800000u) == 0x7f800000u ? 1u : 0u;
        }
    }
    if (found == 0) return in;
    for (int c = 0; c < m_channels; ++c) {
        const float* x = in[c];
        float* y =
            &m_inputData[static_cast<std::size_t>(c) * static_cast<std::size_t>(m_maxFrames)];
        for (int i = 0; i < frames; ++i) y[i] = std::isfinite(x[i]) ? x[i] : 0.0f;
    }
    return m_inputIn.data();
}

void CDynamicsEngine::runPath(CSignalPath& path, const float* const* in, float* const* target,
                              int frames) {
    path.splitter().process(in, target, frames);
    if (m_outputGain == m_outputGainTarget) {
        if (m_outputGain != 1.0f) {
            const float g = m_outputGain;
            for (int c = 0; c < m_channels; ++c) {
                float* x = target[c];
                for (int i = 0; i < frames; ++i) x[i] *= g;
            }
        }
    } else {
        const float* g = m_gainRamp.data();
        for (int c = 0; c < m_channels; ++c) {
            float* x = target[c];
            for (int i = 0; i < frames; ++i) x[i] *= g[i];
        }
    }
    if (m_softClipOn == m_softClipWas) {
        if (m_softClipOn != 0) m_softClip.process(target, target, frames);
    } else {
        // Switched: from the unclipped to the clipped block or back.
        m_softClip.process(target, m_clipOut.data(), frames);
        const float* w = m_ramp.weights(frames);
        for (int c = 0; c < m_channels; ++c) {
            float* clipped = m_clipOut[static_cast<std::size_t>(c)];
            if (m_softClipOn != 0) {
                CGainRamp::mix(target[c], clipped, w, frames);
            } else {
                CGainRamp::mix(clipped, target[c], w, frames);
                std::copy_n(clipped, frames, target[c]);
            }
        }
    }
    path.compensation().process(target, 0, target, 0, frames);
}

void CDynamicsEngine::runChain(const float* const* in, float* const* target, int frames) {
    in = sanitized(in, frames);
    if (!m_next) startCrossfade();
    if (m_outputGain != m_outputGainTarget)
        CGainRamp::fill(m_gainRamp.data(), m_outputGain, m_outputGainTarget, m_ramp.weights(frames),
                        frames);

    runPath(*m_active, in, target, frames);
    if (m_next) {
        // The new path runs on the same input; it is heard only once its
        // delay lines hold the latency and a block more of it.
        runPath(*m_next, in, m_pathOut.data(), frames);
        if (m_nextFrames >= m_warmUpFrames) {
            const float* w = m_ramp.weights(frames);
            for (int c = 0; c < m_channels; ++c)
                CGainRamp::mix(target[c], m_pathOut[static_cast<std::size_t>(c)], w, frames);
            finishCrossfade();
        } else {
            m_nextFrames += frames;
        }
    }
    m_outputGain = m_outputGainTarget;
    m_softClipWas = m_softClipOn;
    m_fresh.store(0, std::memory_order_relaxed);
}

void CDynamicsEngine::processBlock(const float* const* in, float* const* out, int frames) {
    frames = std::min(frames, m_maxFrames);
    if (frames <= 0) return;
    if (m_outputs >= m_channels) {
        runChain(in, out, frames);
        // Extra outputs carry the last processed channel.
        for (int c = m_channels; c < m_outputs; ++c)
            std::copy_n(out[m_channels - 1], frames, out[c]);
    } else {
        runChain(in, m_scratch.data(), frames);
        for (int c = 0; c < m_outputs; ++c)
            std::copy_n(m_scratch[static_cast<std::size_t>(c)], frames, out[c]);
    }
}

void CDynamicsEngine::process(const float* const* in, float* const* out, int frames,
                              int accumulate) {
    if (frames <= 0 || in == nullptr || out == nullptr) return;
    if (!enterBlock()) {
        passThrough(in, m_channels, out, m_outputs, frames, accumulate != 0);
        return;
    }
    for (int offset = 0; offset < frames; offset += m_maxFrames) {
        const int piece = std::min(m_maxFrames, frames - offset);
        const float* const* pin = in;
        float* const* pout = out;
        if (offset > 0 || piece < frames) {
            for (int c = 0; c < m_channels; ++c)
                m_inPiece[static_cast<std::size_t>(c)] = in[c] + offset;
            for (int c = 0; c < m_outputs; ++c)
                m_outPiece[static_cast<std::size_t>(c)] = out[c] + offset;
            pin = m_inPiece.data();
            pout = m_outPiece.data();
        }
        if (accumulate == 0) {
            processBlock(pin, pout, piece);
            continue;
        }
        runChain(pin, m_scratch.data(), piece);
        for (int c = 0; c < m_outputs; ++c) {
            const float* s = m_scratch[static_cast<std::size_t>(std::min(c, m_channels - 1))];
            float* o = pout[c];
            for (int i = 0; i < piece; ++i) o[i] += s[i];
        }
    }
    leaveBlock();
}

void CDynamicsEngine::updateMeter(CEngineParams* set, CBandMeterPublisher* bands) {
    if (set == nullptr) return;
    if (m_running.load(std::memory_order_acquire) != 0 && enterBlock()) {
        if (bands) bands->publish(m_active->splitter(), m_bandCount);
        float v = std::fabs(m_active->splitter().bandLevel(m_activeBand));
        v = m_meterDelay.push(v);
        v = m_meterSlew.step(v);
        set->setValue(EngineValue::kMeter, v);
        leaveBlock();
        return;
    }
    set->setValue(EngineValue::kMeter, -1.0f);
}

// ---- parameters ---------------------------------------------------------------------------------

void CDynamicsEngine::applyParameters(CEngineParams* set) {
    if (set == nullptr || !set->anyChanged()) return;
    if (!enterBlock()) return;  // a change is under way; the bits stay set
    applyChanges(*set, false);
    leaveBlock();
}

void CDynamicsEngine::applyCurves(CSignalPath& path) {
    for (int b = 0; b < path.bandCount() && b < kMaxBands; ++b) {
        const BandCurveRecord& rec = m_curves[b];
        // A rejected point list leaves the working table as it was, so the
        // band gets the table built before it.
        m_curveTable.build(rec.x, rec.y, rec.count);
        path.splitter().setBandCurve(m_curveTable.values(), b);
    }
}

void CDynamicsEngine::applyChanges(CEngineParams& set, bool rebuilding) {
    // The fixed order below matters: borders before a rebuild, the active
    // band before solo, curves last (they depend on the band count).
    // A fresh engine takes every value at once; a running one moves gains
    // over the next block, crossfades solo and the soft clip, and leaves a
    // new mode or border to a crossfade to another path (startCrossfade).
    const bool fresh = m_fresh.load(std::memory_order_relaxed) != 0;
    if (set.isChanged(EngineValue::kOutputGain)) {
        const float v = set.takeValue(EngineValue::kOutputGain);
        if (std::isfinite(v)) {
            m_outputGainTarget = outputGainFactor(Decibels{v});
            if (fresh) m_outputGain = m_outputGainTarget;
        }
    }
    for (int b = 0; b < kMaxBands; ++b) {
        if (!set.isChanged(EngineValue::kBandGain, b)) continue;
        const float v = set.takeValue(EngineValue::kBandGain, b);
        if (!std::isfinite(v)) continue;
        m_settings.bandGainDb[b] = v;
        forEachPath([&](CSignalPath& p) { p.splitter().setBandGain(Decibels{v}, b, !fresh); });
    }
    for (int k = 1; k <= kBorderCount; ++k) {
        if (!set.isChanged(EngineValue::kBorder, k)) continue;
        const float v = set.takeValue(EngineValue::kBorder, k);
        if (!std::isfinite(v)) continue;
        const float hz = toHertz(Log2Hertz{v}).value;
        m_settings.borderHz[k] = hz;
        if (fresh) forEachPath([&](CSignalPath& p) { p.setBorder(hz, k); });
    }
    if (!rebuilding && set.isChanged(EngineValue::kBandCount)) {
        // Never waits: if another thread is changing the engine it also
        // handles the band count, and the bit stays set until then.
        if (m_changeMutex.try_lock()) {
            rebuildLocked(set, true);
            m_changeMutex.unlock();
        }
    }
    if (set.isChanged(EngineValue::kActiveBand)) {
        const int v = truncated(set.takeValue(EngineValue::kActiveBand), -1);
        if (v >= 0 && v < kMaxBands) {
            m_activeBand = v;
            if (m_solo != 0) forEachPath([&](CSignalPath& p) { p.splitter().setSolo(v, !fresh); });
        }
    }
    if (set.isChanged(EngineValue::kMode)) {
        const int v = truncated(set.takeValue(EngineValue::kMode), m_mode);
        m_mode = static_cast<std::int16_t>(std::clamp(v, -32768, 32767));
        if (fresh) forEachPath([&](CSignalPath& p) { p.setMode(m_mode); });
    }
    if (set.isChanged(EngineValue::kSolo)) {
        const int v = truncated(set.takeValue(EngineValue::kSolo), m_solo);
        m_solo = static_cast<std::int16_t>(v != 0 ? 1 : 0);
        const int band = m_solo != 0 ? m_activeBand : -1;
        forEachPath([&](CSignalPath& p) { p.splitter().setSolo(band, !fresh); });
    }
    if (set.isChanged(EngineValue::kSoftClip)) {
        const int v = truncated(set.takeValue(EngineValue::kSoftClip), m_softClipOn);
        m_softClipOn = static_cast<std::int16_t>(v != 0 ? 1 : 0);
        if (fresh) m_softClipWas = m_softClipOn;
    }
    if (set.isChanged(EngineValue::kCurves)) {
        if (set.takeData(EngineValue::kCurves, m_curves, kCurveBlobSize) || rebuilding) {
            // (While rebuilding and a write is under way, the new bands get
            // the curves they had; the complete new copy follows at the next
            // block.) With a new structure on its way the path that is heard
            // keeps its curves until the crossfade: the old sound fades into
            // the new one instead of changing under it first.
            const bool toActive = fresh || !structureChangeDue();
            forEachPath([&](CSignalPath& p) {
                if (toActive || &p != m_active.get()) applyCurves(p);
            });
        }
    }
}

// ---- rebuild ------------------------------------------------------------------------------------

void CDynamicsEngine::rebuildBands(CEngineParams* set, EngineValue changed) {
    if (set == nullptr || changed != EngineValue::kBandCount) return;
    std::lock_guard<std::mutex> lock(m_changeMutex);
    rebuildLocked(*set, false);
}

void CDynamicsEngine::rebuildLocked(CEngineParams& set, bool onAudioThread) {
    const int requested = truncated(set.takeValue(EngineValue::kBandCount), 0);
    if (requested < 1) return;
    const int n = std::min(requested, kMaxBands);
    if (n == m_requestedBands) return;

    collectRetired();
    std::unique_ptr<CSignalPath> path, spare;
    try {
        const int rate = saneSampleRate(m_sampleRate);
        path = std::make_unique<CSignalPath>(rate, m_channels, m_maxFrames, n, kMaxCrossoverOrder);
        spare = std::make_unique<CSignalPath>(rate, m_channels, m_maxFrames, n, kMaxCrossoverOrder);
    } catch (const std::bad_alloc&) {
        return;  // the old paths stay
    }
    m_requestedBands = n;

    if (m_fresh.load(std::memory_order_relaxed) != 0) {
        // Nothing processed yet: the new paths go in at once, provided no
        // block is in progress. The changing thread never waits for one: a
        // block that runs now leaves the engine no longer fresh anyway, and
        // the mailbox takes over (waiting here would let the blocks that
        // meet the raised guard through unprocessed).
        m_guard.fetch_add(1, std::memory_order_seq_cst);
        const bool idle = onAudioThread || m_busy.load(std::memory_order_seq_cst) == 0;
        if (idle && m_fresh.load(std::memory_order_relaxed) != 0) {
            swapInPlace(set, path, spare);
            lowerGuard();
            return;  // path and spare now hold the old paths and free them
        }
        lowerGuard();
    }
    path->attachSpare(std::move(spare));
    publish(std::move(path));
}

void CDynamicsEngine::swapInPlace(CEngineParams& set, std::unique_ptr<CSignalPath>& path,
                                  std::unique_ptr<CSignalPath>& spare) {
    set.raiseSuspend();
    endCrossfadeNow();
    m_active.swap(path);
    m_spare.swap(spare);
    // An older request still in the mailbox is outdated.
    publish(nullptr);
    m_bandCount = m_active->bandCount();
    set.markAllChanged();
    (void)set.takeValue(EngineValue::kBandCount);  // clears the bit: no second rebuild
    applyChanges(set, true);
    set.lowerSuspend();
}

int CDynamicsEngine::resume() {
    std::lock_guard<std::mutex> lock(m_changeMutex);
    raiseGuardAndWait();
    endCrossfadeNow();
    m_active->reset();
    m_outputGain = m_outputGainTarget;
    m_softClipWas = m_softClipOn;
    m_fresh.store(1, std::memory_order_relaxed);
    m_running.store(1, std::memory_order_release);
    lowerGuard();
    return 0;
}

int CDynamicsEngine::suspend() {
    std::lock_guard<std::mutex> lock(m_changeMutex);
    raiseGuardAndWait();
    m_running.store(0, std::memory_order_release);
    endCrossfadeNow();
    m_active->reset();
    m_outputGain = m_outputGainTarget;
    m_softClipWas = m_softClipOn;
    m_fresh.store(1, std::memory_order_relaxed);
    lowerGuard();
    return 0;
}

}  // namespace dsp
