// shared_blob.h: CSharedBlob, the storage of one data parameter, written by
// the host side and read by the audio side without tearing and without a
// lock on the audio side.
//
// Writers (host thread, editor) update a master copy under a mutex and then
// publish a full snapshot into a triple buffer. The audio side takes the
// newest published snapshot with one atomic exchange: it never waits, and
// what it copies is always one complete write, never a mix of two.
//
// Only one thread at a time may call take(); the effect guarantees that by
// letting host-thread engine work run only while no block is processed.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

class CSharedBlob {
public:
    explicit CSharedBlob(int32_t size);

    CSharedBlob(const CSharedBlob&) = delete;
    CSharedBlob& operator=(const CSharedBlob&) = delete;

    int32_t size() const { return size_; }

    // Puts the whole blob into a shape its readers rely on; runs on the master
    // copy after each write, before the snapshot is published.
    using Repair = void (*)(void* data, int32_t size);

    // Writer side. Both refuse (false, nothing copied) a range outside the blob.
    bool write(const void* source, int32_t size, int32_t offset, Repair repair = nullptr);
    bool read(void* target, int32_t size, int32_t offset) const;

    // Audio side: copies from the newest complete snapshot. Never blocks.
    bool take(void* target, int32_t size, int32_t offset);

private:
    static constexpr uint32_t kFresh = 4;  // set in middle_ when it holds an unread snapshot

    bool inRange(int32_t size, int32_t offset) const;

    const int32_t size_;
    mutable std::mutex writeLock_;
    std::unique_ptr<unsigned char[]> master_;
    std::unique_ptr<unsigned char[]> slots_[3];
    std::atomic<uint32_t> middle_{2};  // slot index | kFresh
    uint32_t back_ = 1;                // writer's slot (under writeLock_)
    uint32_t front_ = 0;               // reader's slot
};
