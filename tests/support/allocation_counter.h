// allocation_counter.h: counts every global operator new of a test program
// while counting is on. The replaced allocation functions are defined here,
// so include this header in exactly one source file of a program.
//
//   testalloc::counting     on: allocations are counted
//   testalloc::allocations  how many since it was last set to 0
//   testalloc::CCountingScope  sets the count to 0 and counts while it lives
#pragma once

// The replaced operators pair malloc with free; gcc cannot see that and
// warns wherever a new meets a delete.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

#include <atomic>
#include <cstdlib>
#include <new>

namespace testalloc {

inline std::atomic<bool> counting{false};
inline std::atomic<long> allocations{0};

inline void* countedAllocation(std::size_t size) {
    if (counting.load(std::memory_order_relaxed))
        allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}

class CCountingScope {
public:
    CCountingScope() {
        allocations = 0;
        counting = true;
    }
    ~CCountingScope() { counting = false; }
    CCountingScope(const CCountingScope&) = delete;
    CCountingScope& operator=(const CCountingScope&) = delete;
    long count() const { return allocations.load(); }
};

}  // namespace testalloc

void* operator new(std::size_t size) { return testalloc::countedAllocation(size); }
void* operator new[](std::size_t size) { return testalloc::countedAllocation(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return testalloc::countedAllocation(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return testalloc::countedAllocation(size);
    } catch (...) {
        return nullptr;
    }
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
