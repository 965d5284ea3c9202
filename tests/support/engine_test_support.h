// engine_test_support.h: what the engine tests share.
//
//   CTestParams   a parameter set for the engine, safe for one writer thread
//                 and the audio thread (atomic values, atomic change mask,
//                 curves behind a sequence counter), like the effect's
//   Buffers       a multi-channel block with channel pointers
//   noise / sine  seeded test signals
#pragma once

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "dsp/dynamics_engine_params.h"
#include "effect/engine_value_param.h"

namespace enginetest {

inline constexpr int kParamCount = kCompressorParamCount;
inline constexpr std::uint32_t kTrackMask = 0xFFFFu;  // 0..15; "Peak" is not tracked

// One band's points, as a record lays them out.
struct Curve {
    // x and y hold at most 32 points each, because setCurvesFrom() gives each of them 128 bytes;
    // count is copied as given, so it has to match their length.
    std::vector<float> x;
    std::vector<float> y;
    std::int32_t count;
};

inline Curve flatCurve() { return {{0.0f, 1.0f}, {0.0f, 1.0f}, 2}; }
// A 4:1 curve above a threshold at amplitude 0.1.
inline Curve compressingCurve() { return {{0.0f, 0.1f, 1.0f}, {0.0f, 0.1f, 0.325f}, 3}; }

// The writer and the engine meet in atomics. A setter stores its data and then raises the
// parameter's bit in m_changed; the engine clears the bit before it reads, so a change landing in
// between raises it again and is read once more, not lost. Curves do not fit one atomic, so they
// travel word by word under m_sequence.
class CTestParams : public dsp::CEngineParams {
public:
    CTestParams() {
        const float defaults[kParamCount] = {0, 0, 0, 0, 0, 0, 0, 1, 3, 8, 11, 15, 16, 1, 0, 0, 0};
        for (int i = 0; i < kParamCount; ++i) m_values[i].store(defaults[i]);
        Curve flat[5] = {flatCurve(), flatCurve(), flatCurve(), flatCurve(), flatCurve()};
        setCurves(flat);
        m_changed.store(kTrackMask);
    }

    // Writer side (one thread).
    void set(int index, float v) {
        m_values[index].store(v);
        if (kTrackMask & (1u << index)) m_changed.fetch_or(1u << index);
    }
    // Allocation-free: the allocation test writes curves while it counts.
    void setCurves(const Curve* curves) { setCurvesFrom(curves, 1); }
    void setAllCurves(const Curve& c) { setCurvesFrom(&c, 0); }
    // blob holds kCurveBlobSize bytes at any alignment. With a single writer m_sequence is odd
    // while words are being stored; two writers at once could make it even in mid-write.
    void setCurveBytes(const unsigned char* blob) {
        m_sequence.fetch_add(1, std::memory_order_acq_rel);  // odd: writing
        for (int w = 0; w < kWords; ++w) {
            std::uint32_t v;
            std::memcpy(&v, blob + 4 * w, 4);
            m_data[static_cast<std::size_t>(w)].store(v, std::memory_order_relaxed);
        }
        m_sequence.fetch_add(1, std::memory_order_release);  // even: done
        m_changed.fetch_or(1u << kParamCurves);
    }
    // Stride 1 takes one curve per band, so curves needs kMaxBands entries; stride 0 repeats the
    // first for every band. compressingCurve() fills bytes 0 to 11 of a record with x, 128 to 139
    // with y and puts 3 at 256; the points it does not use stay zero.
    void setCurvesFrom(const Curve* curves, int stride) {
        unsigned char blob[dsp::kCurveBlobSize] = {};
        for (int b = 0; b < dsp::kMaxBands; ++b) {
            unsigned char* rec = blob + b * dsp::kBandCurveRecordSize;
            const Curve& c = curves[b * stride];
            std::memcpy(rec, c.x.data(), c.x.size() * 4);
            std::memcpy(rec + 128, c.y.data(), c.y.size() * 4);
            std::memcpy(rec + 256, &c.count, 4);
        }
        setCurveBytes(blob);
    }
    float value(int index) const { return m_values[index].load(); }
    std::uint32_t changeMask() const { return m_changed.load(); }
    int suspendCount() const { return m_suspend.load(); }

    // Engine side.
    bool anyChanged() const override { return m_changed.load() != 0; }
    bool isChanged(dsp::EngineValue what, int slot) const override {
        return isChanged(engineValueParam(what, slot));
    }
    bool isChanged(int index) const {
        // The range test comes first, so an index outside the table reads as unchanged and never
        // reaches the shift.
        return index >= 0 && index < kParamCount && (m_changed.load() & (1u << index)) != 0;
    }
    float takeValue(dsp::EngineValue what, int slot) override {
        const int index = engineValueParam(what, slot);
        if (index < 0 || index >= kParamCount) return 0.0f;
        // Clearing after the load would wipe the bit of a set() that came in between, and its
        // value would stay unread.
        m_changed.fetch_and(~(1u << index));
        return m_values[index].load();
    }
    // Either fills target from one complete write and returns true, or returns false and leaves
    // target untouched, so the caller can keep its old curves.
    bool takeData(dsp::EngineValue what, void* target, int size) override {
        const int index = engineValueParam(what);
        if (index != kParamCurves || size > kWords * 4) return false;
        const std::uint32_t bit = 1u << index;
        m_changed.fetch_and(~bit);
        const std::uint32_t before = m_sequence.load(std::memory_order_acquire);
        unsigned char copy[kWords * 4];
        for (int w = 0; w < kWords; ++w) {
            // Acquire loads keep the second sequence read after the copy.
            const std::uint32_t v =
                m_data[static_cast<std::size_t>(w)].load(std::memory_order_acquire);
            std::memcpy(copy + 4 * w, &v, 4);
        }
        const std::uint32_t after = m_sequence.load(std::memory_order_relaxed);
        // An odd count means a write was under way at the start, a different one that a write
        // moved on during the copy: 4 then 6 is refused, 4 then 4 accepted.
        if ((before & 1u) != 0 || before != after) {
            m_changed.fetch_or(bit);  // torn: try again next block
            ++m_tornCopies;
            return false;
        }
        std::memcpy(target, copy, static_cast<std::size_t>(size));
        return true;
    }
    void setValue(dsp::EngineValue what, float value) override {
        const int index = engineValueParam(what);
        // No bit is raised, so a value the engine writes itself does not come back to it as a
        // change.
        if (index >= 0 && index < kParamCount) m_values[index].store(value);
    }
    void markAllChanged() override { m_changed.store(kTrackMask); }
    void raiseSuspend() override { m_suspend.fetch_add(1); }
    void lowerSuspend() override {
        int s = m_suspend.load();
        // Stops at zero: a plain subtraction would let a surplus lower reach -1 and swallow the
        // next raise. A failed exchange reloads s for the next test.
        while (s > 0 && !m_suspend.compare_exchange_weak(s, s - 1)) {
        }
    }

    int tornCopies() const { return m_tornCopies; }

private:
    static constexpr int kWords = dsp::kCurveBlobSize / 4;
    std::array<std::atomic<float>, kParamCount> m_values{};
    std::atomic<std::uint32_t> m_changed{0};
    std::atomic<int> m_suspend{0};
    std::atomic<std::uint32_t> m_sequence{0};
    std::array<std::atomic<std::uint32_t>, kWords> m_data{};
    int m_tornCopies = 0;  // engine side only
};

struct Buffers {
    std::vector<std::vector<float>> data;
    std::vector<float*> ptrs;
    Buffers(int channels, int frames, float fill = 0.0f)
        : data(static_cast<std::size_t>(channels),
               std::vector<float>(static_cast<std::size_t>(frames), fill)) {
        point();
    }
    // ptrs aims into this object's own data; copied as it stands, it would still aim at the other
    // object's samples.
    Buffers(const Buffers& o) : data(o.data) { point(); }
    Buffers& operator=(const Buffers& o) {
        data = o.data;
        point();
        return *this;
    }
    float* const* p() { return ptrs.data(); }
    const float* const* cp() const { return ptrs.data(); }
    // Read access; write through set() so the channel pointers stay valid.
    const std::vector<float>& operator[](int c) const { return data[static_cast<std::size_t>(c)]; }
    void set(int c, const std::vector<float>& v) {
        // Writes into the existing storage: v may be shorter, which leaves the tail as it was, but
        // not longer than the channel.
        std::copy(v.begin(), v.end(), data[static_cast<std::size_t>(c)].begin());
    }
    float& at(int c, std::size_t i) { return data[static_cast<std::size_t>(c)][i]; }

private:
    void point() {
        ptrs.clear();
        for (auto& d : data) ptrs.push_back(d.data());
    }
};

inline std::vector<float> noise(std::size_t n, unsigned seed, float amplitude = 0.5f) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> u(-amplitude, amplitude);
    std::vector<float> v(n);
    for (float& x : v) x = u(rng);
    return v;
}

}  // namespace enginetest
