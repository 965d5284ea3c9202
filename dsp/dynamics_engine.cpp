// dynamics_engine.cpp: CDynamicsEngine.
//
// Contents: construction, hand-over, audio side, parameters, rebuild.
#include "dsp/dynamics_engine.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <new>
#include <thread>

#include "dsp/pass_through.h"

namespace dsp {

namespace {

// Truncation toward zero that never meets undefined behaviour: values that
// are not finite or do not fit an int give `fallback`.
int truncated(float v, int fallback) {
    // 2147483520 is the largest float below 2^31. NaN fails both comparisons, so the negated test
    // catches it along with the infinities.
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
      m_compensation(std::max(channels, 1), 0, std::max(maxFrames, 1)),
      m_softClip(std::max(channels, 1)),
      m_sampleRate(sampleRate),
      m_channels(std::max(channels, 1)),
      m_outputs(outputs > 0 ? outputs : std::max(channels, 1)),
      m_maxFrames(std::max(maxFrames, 1)) {
    // The channel pointers in m_scratch point into m_scratchData, so that vector must keep its
    // size from here on. With 2 channels of 1024 frames they start at samples 0 and 1024.
    const std::size_t ch = static_cast<std::size_t>(m_channels);
    m_scratchData.assign(ch * static_cast<std::size_t>(m_maxFrames), 0.0f);
    for (std::size_t c = 0; c < ch; ++c)
        m_scratch.push_back(&m_scratchData[c * static_cast<std::size_t>(m_maxFrames)]);
    m_inPiece.assign(ch, nullptr);
    m_outPiece.assign(static_cast<std::size_t>(m_outputs), nullptr);

    const int rate = saneSampleRate(m_sampleRate);
    m_splitter =
        std::make_unique<CBandSplitter>(rate, m_channels, m_maxFrames, 1, kMaxCrossoverOrder);
    m_splitter->setMode(0.0f);
    // With one band neither border exists; kept so the outer borders are
    // stated where the splitter is made.
    m_splitter->setBorder(Hertz{CFilterBank::kLowestBorder}, 0);
    m_splitter->setBorder(Hertz{static_cast<float>(rate) * 0.5f}, m_bandCount);

    // Read once from the first splitter and kept for the engine's life: getLatency() reports it,
    // and the delay behind every later splitter is measured against it.
    m_maxLatency = m_splitter->maxLatency();
    // Room for every compensation the band counts and modes need, so that a
    // mode change on the audio thread never allocates.
    m_compensation.reserve(m_maxLatency);
    adjustCompensation();
}

CDynamicsEngine::~CDynamicsEngine() = default;

void CDynamicsEngine::adjustCompensation() {
    // With a maximum of 2230 samples and a splitter that now takes 1000, the delay becomes 1230.
    // This has to run again after each mode change and each splitter swap, or the total latency
    // would drift from the reported one.
    m_compensation.setDelay(m_maxLatency - m_splitter->currentLatency());
}

// ---- hand-over ----------------------------------------------------------------------------------

bool CDynamicsEngine::enterBlock() {
    // A store followed by a load of another atomic may be reordered under weaker orderings; then
    // this thread and a changing thread could each see the other's flag clear. After a false
    // return busy is already cleared, so the caller must not call leaveBlock().
    m_busy.store(1, std::memory_order_seq_cst);
    if (m_guard.load(std::memory_order_seq_cst) != 0) {
        m_busy.store(0, std::memory_order_release);
        return false;
    }
    return true;
}

// The release makes everything the block wrote visible to the changing thread that then reads busy
// as 0.
void CDynamicsEngine::leaveBlock() { m_busy.store(0, std::memory_order_release); }

void CDynamicsEngine::raiseGuardAndWait() {
    // Once the guard is up no new block gets in, so only the one in progress is waited for.
    // Calling this between enterBlock() and leaveBlock() on the same thread would never return,
    // because busy would stay set.
    m_guard.fetch_add(1, std::memory_order_seq_cst);
    while (m_busy.load(std::memory_order_seq_cst) != 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(kChangeWaitMs));
}

void CDynamicsEngine::lowerGuard() {
    int g = m_guard.load(std::memory_order_relaxed);
    // A failed exchange reloads g, so the loop retries with the current count and never takes it
    // below zero.
    while (g > 0 && !m_guard.compare_exchange_weak(g, g - 1, std::memory_order_seq_cst)) {
    }
}

// ---- audio side ---------------------------------------------------------------------------------

void CDynamicsEngine::runChain(const float* const* in, float* const* target, int frames) {
    // Writes one array per processed channel, so target needs m_channels of them whatever the
    // output count. The later stages work in place on target; the gain comes before the soft clip
    // so that the clipper sees the boosted level.
    m_splitter->process(in, target, frames);
    if (m_outputGain != 1.0f) {
        const float g = m_outputGain;
        for (int c = 0; c < m_channels; ++c) {
            float* x = target[c];
            for (int i = 0; i < frames; ++i) x[i] *= g;
        }
    }
    if (m_softClipOn != 0) m_softClip.process(target, target, frames);
    m_compensation.process(target, 0, target, 0, frames);
}

void CDynamicsEngine::processBlock(const float* const* in, float* const* out, int frames) {
    frames = std::min(frames, m_maxFrames);
    if (frames <= 0) return;
    // out can take the chain directly only if it has an array for each channel. With 2 channels
    // and 1 output the chain runs in the scratch buffers, and just the first channel is copied
    // out.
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
    // A block of 2500 frames with m_maxFrames 1024 runs as pieces of 1024, 1024 and 452. busy
    // stays set across all of them, so the splitter cannot be swapped between two pieces.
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
        // The chain overwrites its target, so when accumulating it runs in scratch and the result
        // is added afterwards. Outputs beyond the channel count repeat the last channel, as in
        // processBlock().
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
    // m_running is tested first, so a stopped engine never touches busy. When the entry fails, the
    // delay and the slew limiter are not advanced and go on from their old state at the next
    // reading.
    if (m_running.load(std::memory_order_acquire) != 0 && enterBlock()) {
        if (bands) bands->publish(*m_splitter, m_bandCount);
        float v = std::fabs(m_splitter->bandLevel(m_activeBand));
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

void CDynamicsEngine::applyCurves(const BandCurveRecord* curves) {
    // Stops at the present band count. The records of higher bands stay in m_curves and come into
    // use when a rebuild adds those bands.
    for (int b = 0; b < m_bandCount && b < kMaxBands; ++b) {
        const BandCurveRecord& rec = curves[b];
        // A rejected point list leaves the working table as it was, so the
        // band gets the table built before it.
        m_curveTable.build(rec.x, rec.y, rec.count);
        m_splitter->setBandCurve(m_curveTable.values(), b);
    }
}

void CDynamicsEngine::applyChanges(CEngineParams& set, bool rebuilding) {
    // The fixed order below matters: borders before a rebuild, the active
    // band before solo, curves last (they depend on the band count).
    if (set.isChanged(EngineValue::kOutputGain)) {
        const float v = set.takeValue(EngineValue::kOutputGain);
        // takeValue has already cleared the change bit, so a value that is not finite is dropped
        // and the old gain stays. The band gains and borders below follow the same rule.
        if (std::isfinite(v)) m_outputGain = outputGainFactor(Decibels{v});
    }
    for (int b = 0; b < kMaxBands; ++b) {
        if (!set.isChanged(EngineValue::kBandGain, b)) continue;
        const float v = set.takeValue(EngineValue::kBandGain, b);
        if (std::isfinite(v)) m_splitter->setBandGain(Decibels{v}, b);
    }
    for (int k = 1; k <= kBorderCount; ++k) {
        if (!set.isChanged(EngineValue::kBorder, k)) continue;
        const float v = set.takeValue(EngineValue::kBorder, k);
        if (std::isfinite(v)) m_splitter->setBorder(toHertz(Log2Hertz{v}), k);
    }
    // rebuildLocked() calls back into this function with rebuilding set. Without that test the
    // nested call would try_lock a std::mutex its own thread already holds, which is undefined,
    // and could start a second rebuild.
    if (!rebuilding && set.isChanged(EngineValue::kBandCount)) {
        // Never waits: if another thread is changing the engine it also
        // handles the band count, and the bit stays set until then.
        if (m_changeMutex.try_lock()) {
            rebuildLocked(set, true);
            m_changeMutex.unlock();
        }
    }
    if (set.isChanged(EngineValue::kActiveBand)) {
        // The fallback -1 fails the range test, so an unusable value leaves the active band alone.
        // While solo is on, the soloed band moves along with the active one.
        const int v = truncated(set.takeValue(EngineValue::kActiveBand), -1);
        if (v >= 0 && v < kMaxBands) {
            m_activeBand = v;
            if (m_solo != 0) m_splitter->setSolo(v);
        }
    }
    if (set.isChanged(EngineValue::kMode)) {
        const int v = truncated(set.takeValue(EngineValue::kMode), m_mode);
        // Limited before narrowing to 16 bits, so 70000 becomes 32767 instead of wrapping. The
        // mode can alter the splitter's latency, hence the new compensation delay.
        m_mode = static_cast<std::int16_t>(std::clamp(v, -32768, 32767));
        m_splitter->setMode(static_cast<float>(m_mode));
        adjustCompensation();
    }
    if (set.isChanged(EngineValue::kSolo)) {
        // Truncation comes before the test against zero, so 0.9 counts as off and 1.0 as on; the
        // soft clip switch below works the same way. A solo band of -1 means the bands are summed.
        const int v = truncated(set.takeValue(EngineValue::kSolo), m_solo);
        m_solo = static_cast<std::int16_t>(v != 0 ? 1 : 0);
        m_splitter->setSolo(m_solo != 0 ? m_activeBand : -1);
    }
    if (set.isChanged(EngineValue::kSoftClip)) {
        const int v = truncated(set.takeValue(EngineValue::kSoftClip), m_softClipOn);
        m_softClipOn = static_cast<std::int16_t>(v != 0 ? 1 : 0);
    }
    if (set.isChanged(EngineValue::kCurves)) {
        if (set.takeData(EngineValue::kCurves, m_curves, kCurveBlobSize)) {
            applyCurves(m_curves);
        } else if (rebuilding) {
            // A write is under way: give the new bands the curves they had;
            // the complete new copy follows at the next block.
            applyCurves(m_curves);
        }
    }
}

// ---- rebuild ------------------------------------------------------------------------------------

void CDynamicsEngine::rebuildBands(CEngineParams* set, EngineValue changed) {
    if (set == nullptr || changed != EngineValue::kBandCount) return;
    // This waits for the mutex and then for the block in progress, so it belongs on a changing
    // thread; the audio thread reaches rebuildLocked() through applyChanges() instead.
    std::lock_guard<std::mutex> lock(m_changeMutex);
    rebuildLocked(*set, false);
}

void CDynamicsEngine::rebuildLocked(CEngineParams& set, bool onAudioThread) {
    // The caller must hold m_changeMutex. A request of 0.9 truncates to 0 and is ignored, one
    // above kMaxBands is limited to it, and an unchanged count returns before the guard is raised,
    // so the audio is not interrupted.
    const int requested = truncated(set.takeValue(EngineValue::kBandCount), 0);
    if (requested < 1) return;
    const int n = std::min(requested, kMaxBands);
    if (n == m_bandCount) return;

    std::unique_ptr<CBandSplitter> replacement;
    try {
        // Built before the guard goes up, so that on a changing thread blocks keep running through
        // the old splitter during the allocation, and a failure leaves the engine as it was.
        replacement = std::make_unique<CBandSplitter>(saneSampleRate(m_sampleRate), m_channels,
                                                      m_maxFrames, n, kMaxCrossoverOrder);
    } catch (const std::bad_alloc&) {
        return;  // the old splitter stays
    }

    // On the audio thread, waiting for busy to clear would never end, since applyParameters() set
    // it and clears it only after this returns.
    if (onAudioThread) {
        // This thread holds busy itself; the guard only keeps the meter away.
        m_guard.fetch_add(1, std::memory_order_seq_cst);
    } else {
        raiseGuardAndWait();
    }
    // While the set is suspended the audio thread is meant to leave the parameters alone, so it
    // does not compete for the change bits that are about to be re-applied.
    set.raiseSuspend();
    m_splitter.swap(replacement);  // replacement now holds the old splitter
    m_bandCount = n;
    // The new splitter has none of the current settings, so every parameter is marked and sent
    // again, not just the ones that changed.
    set.markAllChanged();
    (void)set.takeValue(EngineValue::kBandCount);  // clears the bit: no second rebuild
    applyChanges(set, true);
    // Needed even if the mode stays the same, because the splitter's latency can differ with the
    // band count.
    adjustCompensation();
    set.lowerSuspend();
    lowerGuard();
    // The old splitter is freed after the guard is down, so a changing thread does not keep blocks
    // in pass-through while memory is released.
    replacement.reset();
}

int CDynamicsEngine::resume() {
    std::lock_guard<std::mutex> lock(m_changeMutex);
    raiseGuardAndWait();
    m_splitter->reset();
    // The release pairs with the acquire in updateMeter(), so a meter call that sees 1 also sees
    // the cleared splitter. process() does not look at m_running and handles audio in either
    // state.
    m_running.store(1, std::memory_order_release);
    lowerGuard();
    return 0;
}

int CDynamicsEngine::suspend() {
    std::lock_guard<std::mutex> lock(m_changeMutex);
    raiseGuardAndWait();
    // Cleared while the guard still keeps updateMeter() out, so no reading is taken from the
    // splitter after its reset; the meter shows -1 until resume().
    m_running.store(0, std::memory_order_release);
    m_splitter->reset();
    lowerGuard();
    return 0;
}

}  // namespace dsp
