#pragma once

#include <cstddef>
#include <new>

namespace host {

/// Small blocks carved from slabs by size class, for what the host makes in numbers (objects,
/// components, their anchors, task states and coroutine frames): what is made together lies
/// together, and a release is a push on a free list rather than a trip through the general heap.
/// Blocks return to their class, never to the system. Each thread has its own lists; a block may
/// be released on another thread than the one that took it (it joins that thread's list).
///
/// While an Arena is open on a thread, what that thread asks of allocateInArena comes from slabs
/// of the arena's own, one block after the other in the order asked: a scene's objects and
/// components lie in the order it made them, apart from any other scene's. Such a slab is kept
/// whole until every block in it has been released, then serves again as a whole. Blocks taken
/// in an arena must be released on the thread that took them.
class SlabPool {
public:
    /// Larger requests go to the general heap.
    static constexpr std::size_t kLargest = 1024;
    /// The strictest alignment a block can have; blocks whose size is a multiple of it have it.
    static constexpr std::size_t kMaxAlign = 64;

    static void* allocate(std::size_t bytes, std::size_t align = alignof(std::max_align_t));
    /// From the thread's open arena, or as allocate when none is open.
    static void* allocateInArena(std::size_t bytes, std::size_t align = alignof(std::max_align_t));
    /// Takes blocks from either.
    static void release(void* block, std::size_t bytes, std::size_t align = alignof(std::max_align_t)) noexcept;

    /// Opens an arena on this thread for its lifetime; one opened inside another continues it.
    class Arena {
    public:
        Arena();
        ~Arena();
        Arena(const Arena&) = delete;
        Arena& operator=(const Arena&) = delete;
    };
};

/// A standard allocator over the pool's size classes, for std::allocate_shared.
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

/// The same over the open arena, for what lives and dies with its scene object.
template <class T>
struct ArenaAllocator {
    using value_type = T;
    ArenaAllocator() = default;
    template <class U>
    ArenaAllocator(const ArenaAllocator<U>&) noexcept {}  // NOLINT: converting, as allocators are
    T* allocate(std::size_t n) { return static_cast<T*>(SlabPool::allocateInArena(n * sizeof(T), alignof(T))); }
    void deallocate(T* p, std::size_t n) noexcept { SlabPool::release(p, n * sizeof(T), alignof(T)); }
    template <class U>
    bool operator==(const ArenaAllocator<U>&) const noexcept {
        return true;
    }
};

}  // namespace host
