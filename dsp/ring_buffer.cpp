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
        allocate(std::max(maxDelay, m_delay));
        if (old && m_buffers) {
            for (int c = 0; c < m_channels; ++c) {
                if (old[c] && m_buffers[c]) {
                    std::copy_n(old[c].get(), m_delay, m_buffers[c].get());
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
    delay = std::max(delay, 0);
    // The same length keeps what is on its way: nothing to restart.
    if (delay == m_delay && isAllocated()) return 0;
    m_delay = delay;
    if (m_delay > m_capacity || !isAllocated()) {
        allocate(m_delay);  // value-initialised: silent history
    } else {
        clear();
    }
    return 0;
}

void CRingBuffer::clear() {
    if (!m_buffers) {
        return;
    }
    for (int c = 0; c < m_channels; ++c) {
        if (m_buffers[c]) {
            std::fill_n(m_buffers[c].get(), m_delay, 0.0f);
        }
    }
}

void CRingBuffer::process(const float* const* in, int inOffset, float* const* out, int outOffset,
                          int frames) {
    if (!m_buffers || frames <= 0) {
        return;
    }
    const std::size_t delayBytes = static_cast<std::size_t>(m_delay) * sizeof(float);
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
            std::memcpy(dst, buffer, delayBytes);
            std::memcpy(dst + m_delay, src,
                        static_cast<std::size_t>(frames - m_delay) * sizeof(float));
            std::memcpy(buffer, src + (frames - m_delay), delayBytes);
            continue;
        }

        // In place, or a block shorter than the delay: through the buffer in
        // chunks of at most the block size.
        int left = frames;
        while (left > 0) {
            const int m = std::min(m_blockSize, left);
            const std::size_t chunkBytes = static_cast<std::size_t>(m) * sizeof(float);
            std::memcpy(buffer + m_delay, src, chunkBytes);
            std::memcpy(dst, buffer, chunkBytes);
            std::memmove(buffer, buffer + m, delayBytes);
            src += m;
            dst += m;
            left -= m;
        }
    }
}

}  // namespace dsp
