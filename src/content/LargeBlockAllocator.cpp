#include "content/LargeBlockAllocator.h"

#include <sys/mman.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <mutex>

namespace Brevik::Synth::Midi::largeblock {
namespace {

constexpr size_t kHugePage = size_t(2) << 20;
constexpr size_t kMapFrom = size_t(4) << 20;

size_t mappedSize(size_t bytes) { return (bytes + kHugePage - 1) / kHugePage * kHugePage; }

// A few freed blocks kept for the next file: the kernel's zeroing of fresh pages cost as much as
// sorting the events. Their pages are given back lazily (MADV_FREE): the kernel takes them when
// it needs memory, and a block used again before that faults nothing.
class FreedBlocks {
public:
    static constexpr size_t kSlots = 4;
    static constexpr size_t kMaxKept = size_t(256) << 20;

    void* take(size_t size) {
        std::lock_guard lock(mutex_);
        for (auto& slot : slots_)
            if (slot.p && slot.size == size) {
                void* p = slot.p;
                kept_ -= slot.size;
                slot = {};
                return p;
            }
        return nullptr;
    }
    bool keep(void* p, size_t size) {
        std::lock_guard lock(mutex_);
        if (kept_ + size > kMaxKept) return false;
        for (auto& slot : slots_)
            if (!slot.p) {
#ifdef MADV_FREE
                ::madvise(p, size, MADV_FREE);
#else
                ::madvise(p, size, MADV_DONTNEED);
#endif
                slot = {p, size};
                kept_ += size;
                return true;
            }
        return false;
    }

private:
    struct Slot {
        void* p = nullptr;
        size_t size = 0;
    };
    std::mutex mutex_;
    std::array<Slot, kSlots> slots_{};
    size_t kept_ = 0;
};

FreedBlocks& freedBlocks() {
    static FreedBlocks* blocks = new FreedBlocks;  // never destroyed: blocks may be freed at exit
    return *blocks;
}

}  // namespace

void* allocate(size_t bytes) {
    if (bytes < kMapFrom) {
        void* p = std::malloc(bytes ? bytes : 1);
        if (!p) throw std::bad_alloc();
        return p;
    }
    size_t size = mappedSize(bytes);
    if (void* kept = freedBlocks().take(size)) return kept;
    // Map one huge page more and trim, so the block starts on a huge-page boundary.
    size_t span = size + kHugePage;
    void* raw = ::mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) throw std::bad_alloc();
    auto start = reinterpret_cast<uintptr_t>(raw);
    uintptr_t aligned = (start + kHugePage - 1) & ~(uintptr_t(kHugePage) - 1);
    if (aligned > start) ::munmap(raw, aligned - start);
    uintptr_t end = start + span, used = aligned + size;
    if (end > used) ::munmap(reinterpret_cast<void*>(used), end - used);
#ifdef MADV_HUGEPAGE
    ::madvise(reinterpret_cast<void*>(aligned), size, MADV_HUGEPAGE);
#endif
    return reinterpret_cast<void*>(aligned);
}

void deallocate(void* p, size_t bytes) noexcept {
    if (!p) return;
    if (bytes < kMapFrom)
        std::free(p);
    else if (!freedBlocks().keep(p, mappedSize(bytes)))
        ::munmap(p, mappedSize(bytes));
}

}  // namespace Brevik::Synth::Midi::largeblock
