#include "content/LargeBlockAllocator.h"

#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>

namespace Brevik::Synth::BinaryContent::largeblock {
namespace {

constexpr size_t kHugePage = size_t(2) << 20;
constexpr size_t kMapFrom = size_t(4) << 20;

size_t mappedSize(size_t bytes) { return (bytes + kHugePage - 1) / kHugePage * kHugePage; }

}  // namespace

void* allocate(size_t bytes) {
    if (bytes < kMapFrom) {
        void* p = std::malloc(bytes ? bytes : 1);
        if (!p) throw std::bad_alloc();
        return p;
    }
    size_t size = mappedSize(bytes);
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
    else
        ::munmap(p, mappedSize(bytes));
}

}  // namespace Brevik::Synth::BinaryContent::largeblock
