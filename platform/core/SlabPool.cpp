#include "platform/core/SlabPool.h"

#include <array>

namespace host {

namespace {

// Under AddressSanitizer every block comes from the general heap, so that a use after release
// is still caught.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kPooled = false;
#else
constexpr bool kPooled = true;
#endif

constexpr std::size_t kGrain = 16;
constexpr std::size_t kClasses = SlabPool::kLargest / kGrain;
constexpr std::size_t kSlabBytes = std::size_t{64} * 1024;

struct FreeBlock {
    FreeBlock* next;
};

struct SizeClass {
    FreeBlock* free = nullptr;
    char* next = nullptr;  // the unused rest of the newest slab
    char* end = nullptr;
};

struct Lists {
    std::array<SizeClass, kClasses> classes{};
};

thread_local Lists lists;

/// The size actually served: the request rounded to the grain, and to the alignment when that
/// is stricter (slabs are aligned to the strictest, so such sizes keep it).
std::size_t servedSize(std::size_t bytes, std::size_t align) {
    // Alignments are powers of two: a mask, not a division, on every allocation and release.
    const std::size_t step = align > kGrain ? align : kGrain;
    return (bytes + step - 1) & ~(step - 1);
}

bool pooled(std::size_t served, std::size_t align) {
    return kPooled && served <= SlabPool::kLargest && align <= SlabPool::kMaxAlign;
}

}  // namespace

void* SlabPool::allocate(std::size_t bytes, std::size_t align) {
    if (bytes == 0) bytes = 1;
    const std::size_t served = servedSize(bytes, align);
    if (!pooled(served, align)) return ::operator new (bytes, std::align_val_t{align});
    SizeClass& c = lists.classes[served / kGrain - 1];
    if (FreeBlock* b = c.free) {
        c.free = b->next;
        return b;
    }
    if (c.next == c.end) {
        // Slabs are kept for the life of the process: their blocks are reused, not returned.
        c.next = static_cast<char*>(::operator new (kSlabBytes, std::align_val_t{kMaxAlign}));
        c.end = c.next + kSlabBytes / served * served;
    }
    void* b = c.next;
    c.next += served;
    return b;
}

void SlabPool::release(void* block, std::size_t bytes, std::size_t align) noexcept {
    if (block == nullptr) return;
    if (bytes == 0) bytes = 1;
    const std::size_t served = servedSize(bytes, align);
    if (!pooled(served, align)) {
        ::operator delete (block, std::align_val_t{align});
        return;
    }
    SizeClass& c = lists.classes[served / kGrain - 1];
    auto* b = static_cast<FreeBlock*>(block);
    b->next = c.free;
    c.free = b;
}

}  // namespace host
