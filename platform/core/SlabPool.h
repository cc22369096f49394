#pragma once

#include <cstddef>
#include <new>

namespace host {

/// Small blocks carved from slabs by size class, for what the host makes in numbers (objects,
/// components, their anchors, task states and coroutine frames): what is made together lies
/// together, and a release is a push on a free list rather than a trip through the general heap.
/// Blocks return to their class, never to the system. Each thread has its own lists; a block may
/// be released on another thread than the one that took it (it joins that thread's list).
class SlabPool {
public:
    /// Larger requests go to the general heap.
    static constexpr std::size_t kLargest = 1024;
    /// The strictest alignment a block can have; blocks whose size is a multiple of it have it.
    static constexpr std::size_t kMaxAlign = 64;

    static void* allocate(std::size_t bytes, std::size_t align = alignof(std::max_align_t));
    static void release(void* block, std::size_t bytes, std::size_t align = alignof(std::max_align_t)) noexcept;
};

/// A standard allocator over the pool, for std::allocate_shared.
template <class T>
struct SlabAllocator {
    using value_type = T;
    SlabAllocator() = default;
    template <class U>
    SlabAllocator(const SlabAllocator<U>&) noexcept {}  // NOLINT: converting, as allocators are
    T* allocate(std::size_t n) { return static_cast<T*>(SlabPool::allocate(n * sizeof(T), alignof(T))); }
    void deallocate(T* p, std::size_t n) noexcept { SlabPool::release(p, n * sizeof(T), alignof(T)); }
    template <class U>
    bool operator==(const SlabAllocator<U>&) const noexcept {
        return true;
    }
};

}  // namespace host
