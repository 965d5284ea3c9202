#include "lv2/feature_list.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>

namespace lv2feature {

namespace {

// Copies size bytes from memory that may not be readable, through a pipe:
// the kernel answers EFAULT where a plain read would crash. False if any of
// it cannot be read. size stays far below the pipe's capacity.
class CProbe {
public:
    CProbe() { ok_ = pipe2(ends_, O_CLOEXEC | O_NONBLOCK) == 0; }
    ~CProbe() {
        if (!ok_) return;
        close(ends_[0]);
        close(ends_[1]);
    }
    CProbe(const CProbe&) = delete;
    CProbe& operator=(const CProbe&) = delete;

    bool copy(void* to, const void* from, std::size_t size) {
        if (!ok_ || !from) return false;
        if (write(ends_[1], from, size) != ssize_t(size)) {
            drain();
            return false;
        }
        return read(ends_[0], to, size) == ssize_t(size);
    }

    // Whether the NUL-terminated text at from equals wanted. Each page the
    // text reaches is probed once through the kernel; within a page known to
    // be there the text is read as it is, up to its end or the first
    // difference and never beyond.
    bool equals(const char* from, const char* wanted) {
        for (std::size_t i = 0;; ++i) {
            const char* at = from + i;
            if (i == 0 || reinterpret_cast<std::uintptr_t>(at) % kPage == 0) {
                char probe;
                if (!copy(&probe, at, 1)) return false;
            }
            if (*at != wanted[i]) return false;
            if (*at == '\0') return true;
        }
    }

    bool usable() const { return ok_; }

private:
    // The smallest page size: every real page starts at a multiple of it.
    static constexpr std::size_t kPage = 4096;

    void drain() {
        char scrap[256];
        while (read(ends_[0], scrap, sizeof scrap) > 0) {
        }
    }

    int ends_[2] = {-1, -1};
    bool ok_ = false;
};

}  // namespace

const void* find(const LV2_Feature* const* features, const char* uri) {
    if (!features || !uri) return nullptr;
    CProbe probe;
    for (const LV2_Feature* const* f = features; *f; ++f) {
        if (!probe.usable()) {
            // No way to look safely: trust the entries, skipping null URIs.
            if ((*f)->URI && std::strcmp((*f)->URI, uri) == 0) return (*f)->data;
            continue;
        }
        LV2_Feature entry;
        if (!probe.copy(&entry, *f, sizeof entry) || !entry.URI) continue;
        if (probe.equals(entry.URI, uri)) return entry.data;
    }
    return nullptr;
}

}  // namespace lv2feature
