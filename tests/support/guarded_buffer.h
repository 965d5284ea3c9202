// guarded_buffer.h: sample buffers with guard values on both sides, to
// catch writes outside the frames a block operation was given.
//
//   GuardedBuffer    one channel
//   GuardedChannels  several channels, with the channel pointers a block
//                    operation takes
//   sameBits         bitwise float equality
#pragma once

#include <cstring>
#include <vector>

namespace dsp_test {

class GuardedBuffer {
public:
    static constexpr int kGuard = 16;
    static constexpr float kGuardValue = -12345.678f;

    explicit GuardedBuffer(int frames, float fill = 0.0f)
        : m_frames(frames), m_storage(static_cast<std::size_t>(frames + 2 * kGuard), kGuardValue) {
        for (int i = 0; i < frames; ++i) {
            data()[i] = fill;
        }
    }

    float* data() { return m_storage.data() + kGuard; }
    const float* data() const { return m_storage.data() + kGuard; }
    float& operator[](int i) { return data()[i]; }
    float operator[](int i) const { return data()[i]; }
    int frames() const { return m_frames; }

    bool guardsIntact() const {
        for (int i = 0; i < kGuard; ++i) {
            if (std::memcmp(&m_storage[static_cast<std::size_t>(i)], &kGuardValue, sizeof(float)) !=
                    0 ||
                std::memcmp(&m_storage[static_cast<std::size_t>(kGuard + m_frames + i)],
                            &kGuardValue, sizeof(float)) != 0) {
                return false;
            }
        }
        return true;
    }

private:
    int m_frames;
    std::vector<float> m_storage;
};

// Channel c is a GuardedBuffer of its own; ptrs holds the channels' first
// frames.
class GuardedChannels {
public:
    GuardedChannels(int channels, int frames, float fill = 0.0f) : frames(frames) {
        m_channels.reserve(static_cast<std::size_t>(channels));
        for (int c = 0; c < channels; ++c) {
            m_channels.emplace_back(frames, fill);
            ptrs.push_back(m_channels.back().data());
        }
    }
    GuardedChannels(const GuardedChannels&) = delete;
    GuardedChannels& operator=(const GuardedChannels&) = delete;

    bool guardsIntact() const {
        for (const GuardedBuffer& b : m_channels) {
            if (!b.guardsIntact()) {
                return false;
            }
        }
        return true;
    }

    const int frames;
    std::vector<float*> ptrs;

private:
    std::vector<GuardedBuffer> m_channels;
};

// Bitwise equality, so that NaN == NaN and -0 != +0 are told apart.
inline bool sameBits(float a, float b) { return std::memcmp(&a, &b, sizeof(float)) == 0; }

}  // namespace dsp_test
