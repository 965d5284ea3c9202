// CRingBuffer: delays several channels of float samples by a fixed number of
// samples, block by block: out[t] = in[t - delay] across block boundaries,
// with zeros for the first delay samples after construction, setDelay or
// clear.
//
// Each channel keeps delay + block size samples; the first delay samples are
// the history the next block outputs first. Blocks longer than the block size
// are moved in chunks, so any frame count works. In and out may be the same
// memory (or entirely separate; partial overlap is not supported).
//
// Memory is taken only at construction and in setDelay, never in process.
#pragma once

#include <memory>

namespace dsp {

class CRingBuffer {
public:
    // A negative delay counts as 0, a block size below 1 as 1.
    CRingBuffer(int channels, int delay, int blockSize);
    virtual ~CRingBuffer() = default;

    CRingBuffer(const CRingBuffer&) = delete;
    CRingBuffer& operator=(const CRingBuffer&) = delete;

    // 1 when every channel buffer exists (1 for zero channels), else 0.
    virtual int isAllocated() const;
    // Re-allocates every channel for the new delay; the history is lost
    // (zeros). Returns 0.
    virtual int setDelay(int delay);
    // Reads frames samples of every channel from in[c] + inOffset and writes
    // them, delayed, to out[c] + outOffset. Does nothing without buffers.
    virtual void process(const float* const* in, int inOffset, float* const* out, int outOffset,
                         int frames);
    // Silent history: the next block starts with delay zeros.
    virtual void clear();

    int channels() const { return m_channels; }
    int delay() const { return m_delay; }
    int blockSize() const { return m_blockSize; }

private:
    void allocate();

    int m_channels;
    int m_delay;
    int m_blockSize;
    std::unique_ptr<std::unique_ptr<float[]>[]> m_buffers;
};

}  // namespace dsp
