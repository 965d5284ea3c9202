// CRingBuffer: delays several channels of float samples by a fixed number of
// samples, block by block: out[t] = in[t - delay] across block boundaries,
// with zeros for the first delay samples after construction, setDelay or
// clear.
//
// Each channel keeps delay + block size samples as a ring: the delay samples
// from m_start on are the history the next block outputs first. A block in
// place is written behind the history and read from its start, and the start
// moves on: two copies, nothing shifted. Blocks longer than the block size
// are moved in chunks, so any frame count works. In and out may be the same
// memory (or entirely separate; partial overlap is not supported).
//
// Memory is taken only at construction, in reserve, and in setDelay when the
// new delay does not fit the memory already held; never in process. So a
// delay that only moves within what the buffer was built (or reserved) for
// can be changed on the audio thread.
#pragma once

#include <memory>

namespace dsp {

class CRingBuffer {
public:
    // A negative delay counts as 0, a block size below 1 as 1.
    CRingBuffer(int channels, int delay, int blockSize);

    CRingBuffer(const CRingBuffer&) = delete;
    CRingBuffer& operator=(const CRingBuffer&) = delete;

    // 1 when every channel buffer exists (1 for zero channels), else 0.
    virtual int isAllocated() const;
    // Sets a new delay; the history is lost (zeros). Allocates only if the
    // delay exceeds the capacity held. Returns 0.
    virtual int setDelay(int delay);
    // Reads frames samples of every channel from in[c] + inOffset and writes
    // them, delayed, to out[c] + outOffset. Does nothing without buffers.
    virtual void process(const float* const* in, int inOffset, float* const* out, int outOffset,
                         int frames);
    virtual ~CRingBuffer() = default;
    // Silent history: the next block starts with delay zeros.
    virtual void clear();

    // Makes room for delays up to maxDelay without further allocation; keeps
    // delay and history. Returns whether the buffers exist afterwards.
    bool reserve(int maxDelay);

    int channels() const { return m_channels; }
    int delay() const { return m_delay; }
    int blockSize() const { return m_blockSize; }
    // Largest delay the present buffers hold.
    int capacity() const { return m_capacity; }

private:
    void allocate(int capacity);
    // n samples between a channel's ring, from position `at` on, and plain memory.
    void fromRing(const float* ring, int at, float* out, int n) const;
    void intoRing(float* ring, int at, const float* in, int n) const;

    int m_channels;
    int m_delay;
    int m_blockSize;
    int m_capacity = 0;
    int m_start = 0;  // where the history begins, 0 .. delay + block size - 1
    std::unique_ptr<std::unique_ptr<float[]>[]> m_buffers;
};

}  // namespace dsp
