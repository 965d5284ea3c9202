// param_table.h: ParamRecord and CParamTable, a table of parameters with
// change tracking shared by the host thread and the audio thread.
//
// Threads: one side (host, editor) writes values; the audio side takes them
// at the start of a block. There is no lock:
//   - a value is one atomic 32-bit float, so a reader sees the old or the new
//     value, never a mix;
//   - changeMask bits are set by an atomic OR after the value was stored and
//     cleared by an atomic AND *before* the value is read, so a write that
//     lands while the audio side takes the value is never lost: it sets the
//     bit again and is picked up at the next block;
//   - the three 16-bit counters are atomic; lowering stops at 0.
#pragma once

#include <atomic>
#include <cstdint>

// The normalised form of a value over min..max, and back; ParamRecord keeps
// invRange and steps precomputed (see CParamTable::define), and the effect's
// table (param_info.h) uses the same two routines.
float normalizeValue(float value, float min, float invRange);
float denormalizeValue(float normalized, float min, float max, float step, float steps);
float inverseRange(float min, float max);
float stepCount(float min, float max, float step);

struct ParamRecord {
    std::atomic<float> value{0.0f};  // current value in the parameter's unit
    float defaultValue = 0.0f;
    float min = 0.0f;
    float max = 0.0f;
    float step = 0.0f;      // quantisation of normalised writes; 0: continuous
    float invRange = 0.0f;  // 1 / (max - min); exactly 1 when the range is 1
    float steps = 0.0f;     // (max - min) / step, not rounded; 0 when continuous
    char label[16] = {};    // unit label, at most 15 characters
    char name[16] = {};     // at most 15 characters
    int32_t size = 4;       // 4 for a number; byte count of a data parameter
};

class CParamTable {
public:
    // count is at most 32 (one bit each in the masks).
    explicit CParamTable(uint32_t count);
    virtual ~CParamTable();

    CParamTable(const CParamTable&) = delete;
    CParamTable& operator=(const CParamTable&) = delete;

    // Virtual operations in slot order.
    virtual void setValue(uint32_t index, float value);
    virtual float takeValue(uint32_t index);
    virtual float getValue(uint32_t index) const;
    virtual void setNormalized(uint32_t index, float normalized);
    virtual float getNormalized(uint32_t index) const;
    // The table has no data storage: these only mark or unmark the parameter.
    virtual void setData(uint32_t index, const void* source, int32_t size, int32_t offset);
    // Copies and clears the change bit; false when nothing was copied.
    virtual bool takeData(uint32_t index, void* target, int32_t size, int32_t offset);
    virtual bool getData(uint32_t index, void* target, int32_t size, int32_t offset) const;
    virtual void define(uint32_t index, float value, float min, float max, float step,
                        const char* label, const char* name, bool tracked, int32_t size);

    uint32_t isChanged(uint32_t index) const;
    float normalize(uint32_t index, float value) const;
    float denormalize(uint32_t index, float normalized) const;
    bool isData(uint32_t index) const { return records_[index].size != 4; }

    uint32_t count() const { return count_; }
    const ParamRecord& record(uint32_t index) const { return records_[index]; }

    // Change mask.
    bool anyChanged() const { return changeMask_.load(std::memory_order_acquire) != 0; }
    uint32_t changeMask() const { return changeMask_.load(std::memory_order_acquire); }
    uint32_t trackMask() const { return trackMask_; }
    void markAllChanged() { changeMask_.fetch_or(trackMask_, std::memory_order_acq_rel); }

    // Counters: the meter hand-shake and the suspend counter.
    int16_t peakTaken() const { return peakTaken_.load(std::memory_order_acquire); }
    void setPeakTaken(int16_t value) { peakTaken_.store(value, std::memory_order_release); }
    int16_t readerCount() const { return readerCount_.load(std::memory_order_acquire); }
    void raiseReaders() { readerCount_.fetch_add(1, std::memory_order_acq_rel); }
    void lowerReaders() { lowerCounter(readerCount_); }
    // Sequentially consistent: the effect pairs the suspend counter with its
    // own block-in-progress flag (raise, then look at the flag; the audio side
    // sets the flag, then looks at the counter).
    int16_t suspendCount() const { return suspendCount_.load(std::memory_order_seq_cst); }
    void raiseSuspend() { suspendCount_.fetch_add(1, std::memory_order_seq_cst); }
    void lowerSuspend() { lowerCounter(suspendCount_); }

protected:
    void markChanged(uint32_t index);
    void clearChanged(uint32_t index);
    static void lowerCounter(std::atomic<int16_t>& counter);

    ParamRecord* records_;
    uint32_t count_;
    std::atomic<uint32_t> changeMask_{0};
    uint32_t trackMask_ = 0;  // fixed once the parameters are defined
    std::atomic<int16_t> peakTaken_{1};
    std::atomic<int16_t> readerCount_{0};
    std::atomic<int16_t> suspendCount_{0};
};
