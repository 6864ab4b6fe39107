// An allocator for the reader's big arrays (events and event lists of files with millions of
// events). Blocks of 4 MiB or more are mapped directly and marked for transparent huge pages, so
// filling them costs a few hundred page faults instead of tens of thousands; smaller ones come
// from the ordinary heap. A few freed big blocks are kept for reuse (see FreedBlocks).
#pragma once
#include <cstddef>
#include <new>
#include <type_traits>
#include <utility>

namespace Brevik::Synth::Midi {

namespace largeblock {
void* allocate(size_t bytes);
void deallocate(void* p, size_t bytes) noexcept;
}  // namespace largeblock

template <class T>
struct LargeBlockAllocator {
    using value_type = T;
    LargeBlockAllocator() = default;
    template <class U>
    LargeBlockAllocator(const LargeBlockAllocator<U>&) noexcept {}

    T* allocate(size_t n) {
        if (n > size_t(-1) / sizeof(T)) throw std::bad_array_new_length();
        return static_cast<T*>(largeblock::allocate(n * sizeof(T)));
    }
    void deallocate(T* p, size_t n) noexcept { largeblock::deallocate(p, n * sizeof(T)); }

    // resize() default-initialises: a list of pointers or ticks is left unset for the reader to
    // fill, rather than zeroed first (tens of megabytes touched twice). Classes still run their
    // member initialisers.
    template <class U>
    void construct(U* p) noexcept(std::is_nothrow_default_constructible_v<U>) {
        ::new (static_cast<void*>(p)) U;
    }
    template <class U, class... Args>
    void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }

    template <class U>
    bool operator==(const LargeBlockAllocator<U>&) const noexcept {
        return true;
    }
};

}  // namespace Brevik::Synth::Midi
