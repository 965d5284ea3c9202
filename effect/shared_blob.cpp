/*
 * A write changes the master copy, copies it whole into the writer's slot and swaps that slot into
 * the middle. A take swaps the middle with the reader's slot only when it is marked fresh. The
 * three indices stay a permutation of 0, 1 and 2, so writer and reader never share a slot.
 */
#include "effect/shared_blob.h"

#include <cstring>

CSharedBlob::CSharedBlob(int32_t size)
    : size_(size > 0 ? size : 0), master_(new unsigned char[static_cast<size_t>(size_)]()) {
    for (auto& slot : slots_) slot.reset(new unsigned char[static_cast<size_t>(size_)]());
}

bool CSharedBlob::inRange(int32_t size, int32_t offset) const {
    // Subtracting cannot overflow as offset + size could; with size_ 10, offset 8 admits at most 2
    // bytes.
    return size >= 0 && offset >= 0 && offset <= size_ && size <= size_ - offset;
}

bool CSharedBlob::write(const void* source, int32_t size, int32_t offset, Repair repair) {
    if (!source || !inRange(size, offset)) return false;
    std::lock_guard<std::mutex> lock(writeLock_);
    std::memcpy(master_.get() + offset, source, static_cast<size_t>(size));
    if (repair) repair(master_.get(), size_);
    std::memcpy(slots_[back_].get(), master_.get(), static_cast<size_t>(size_));
    // Publish: the filled slot becomes the middle one, the old middle slot is
    // ours to fill next time.
    back_ = middle_.exchange(back_ | kFresh, std::memory_order_acq_rel) & 3u;
    return true;
}

bool CSharedBlob::read(void* target, int32_t size, int32_t offset) const {
    if (!target || !inRange(size, offset)) return false;
    std::lock_guard<std::mutex> lock(writeLock_);
    std::memcpy(target, master_.get() + offset, static_cast<size_t>(size));
    return true;
}

bool CSharedBlob::take(void* target, int32_t size, int32_t offset) {
    if (!target || !inRange(size, offset)) return false;
    // Swapping without the fresh mark would bring back an older snapshot.
    if (middle_.load(std::memory_order_acquire) & kFresh)
        front_ = middle_.exchange(front_, std::memory_order_acq_rel) & 3u;
    std::memcpy(target, slots_[front_].get() + offset, static_cast<size_t>(size));
    return true;
}
