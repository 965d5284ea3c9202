#include "dsp/ring_buffer.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace dsp {

CRingBuffer::CRingBuffer(int channels, int delay, int blockSize)
    : m_channels(std::max(channels, 0)),
      m_delay(std::max(delay, 0)),
      m_blockSize(std::max(blockSize, 1)) {
    allocate(m_delay);
}

void CRingBuffer::allocate(int capacity) {
    m_buffers.reset();
    m_capacity = 0;
    m_start = 0;
    m_buffers.reset(new (std::nothrow)
                        std::unique_ptr<float[]>[static_cast<std::size_t>(m_channels)]);
    if (!m_buffers) {
        return;
    }
    const std::size_t length =
        static_cast<std::size_t>(capacity) + static_cast<std::size_t>(m_blockSize);
    for (int c = 0; c < m_channels; ++c) {
        // Value-initialised: the history (and the rest) starts silent.
        m_buffers[c].reset(new (std::nothrow) float[length]());
    }
    m_capacity = capacity;
}

bool CRingBuffer::reserve(int maxDelay) {
    if (maxDelay > m_capacity || !isAllocated()) {
        // Carry the pending history over into the larger buffers.
        std::unique_ptr<std::unique_ptr<float[]>[]> old = std::move(m_buffers);
        const int oldStart = m_start;
        allocate(std::max(maxDelay, m_delay));
        if (old && m_buffers) {
            for (int c = 0; c < m_channels; ++c) {
                if (old[c] && m_buffers[c]) {
                    // Unrolled: the new ring's history starts at 0.
                    fromRing(old[c].get(), oldStart, m_buffers[c].get(), m_delay);
                }
            }
        }
    }
    return isAllocated() != 0;
}

int CRingBuffer::isAllocated() const {
    if (!m_buffers) {
        return 0;
    }
    for (int c = 0; c < m_channels; ++c) {
        if (!m_buffers[c]) {
            return 0;
        }
    }
    return 1;
}

int CRingBuffer::setDelay(int delay) {
    m_delay = std::max(delay, 0);
    if (m_delay > m_capacity || !isAllocated()) {
        allocate(m_delay);  // value-initialised: silent history
    } else {
        clear();
    }
    return 0;
}

void CRingBuffer::clear() {
    m_start = 0;
    if (!m_buffers) {
        return;
    }
    for (int c = 0; c < m_channels; ++c) {
        if (m_buffers[c]) {
            std::fill_n(m_buffers[c].get(), m_delay, 0.0f);
        }
    }
}

void CRingBuffer::fromRing(const float* ring, int at, float* out, int n) const {
    const int modulus = m_delay + m_blockSize;
    const int first = std::min(n, modulus - at);
    std::memcpy(out, ring + at, static_cast<std::size_t>(first) * sizeof(float));
    std::memcpy(out + first, ring, static_cast<std::size_t>(n - first) * sizeof(float));
}

void CRingBuffer::intoRing(float* ring, int at, const float* in, int n) const {
    const int modulus = m_delay + m_blockSize;
    const int first = std::min(n, modulus - at);
    std::memcpy(ring + at, in, static_cast<std::size_t>(first) * sizeof(float));
    std::memcpy(ring, in + first, static_cast<std::size_t>(n - first) * sizeof(float));
}

void CRingBuffer::process(const float* const* in, int inOffset, float* const* out, int outOffset,
                          int frames) {
    if (!m_buffers || frames <= 0) {
        return;
    }
    const int modulus = m_delay + m_blockSize;
    const int start = m_start;
    // Both ways below leave every channel's history starting here.
    const int next = static_cast<int>((static_cast<long long>(start) + frames) % modulus);
    for (int c = 0; c < m_channels; ++c) {
        float* buffer = m_buffers[c].get();
        if (buffer == nullptr) {
            continue;
        }
        const float* src = in[c] + inOffset;
        float* dst = out[c] + outOffset;

        if (src != dst && frames >= m_delay) {
            // Separate memory: history out first, then the block's head, and
            // its tail becomes the new history.
            fromRing(buffer, start, dst, m_delay);
            std::memcpy(dst + m_delay, src,
                        static_cast<std::size_t>(frames - m_delay) * sizeof(float));
            intoRing(buffer, next, src + (frames - m_delay), m_delay);
            continue;
        }

        // In place, or a block shorter than the delay: each chunk of at most
        // the block size goes in behind the history (the whole chunk is read
        // before anything is written), then as many samples come out from the
        // history's start, which moves on by the chunk.
        int at = start;
        int left = frames;
        while (left > 0) {
            const int m = std::min(m_blockSize, left);
            intoRing(buffer, (at + m_delay) % modulus, src, m);
            fromRing(buffer, at, dst, m);
            at = (at + m) % modulus;
            src += m;
            dst += m;
            left -= m;
        }
    }
    m_start = next;
}

}  // namespace dsp
