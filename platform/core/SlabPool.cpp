#include "platform/core/SlabPool.h"

#include <array>
#include <cstdint>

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
// Slabs are aligned to their size, so a block finds the head of its slab by masking its address.
constexpr std::size_t kSlabBytes = std::size_t{64} * 1024;
constexpr std::size_t kHeadBytes = SlabPool::kMaxAlign;

struct SlabHead {
    std::uint32_t live = 0;  // arena slabs: blocks taken and not yet released
    bool arena = false;
    bool open = false;  // an arena still carves from it
    SlabHead* nextSpare = nullptr;
};
static_assert(sizeof(SlabHead) <= kHeadBytes);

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
    SlabHead* spare = nullptr;  // whole slabs an arena gave back
    int arenaDepth = 0;
    SlabHead* arenaSlab = nullptr;
    char* arenaNext = nullptr;
    char* arenaEnd = nullptr;
};

thread_local Lists lists;

/// What sizes and addresses are rounded to: the grain, or the alignment when that is stricter.
std::size_t stepFor(std::size_t align) { return align > kGrain ? align : kGrain; }

/// The size actually served: the request rounded to the grain, and to the alignment when that
/// is stricter (slabs are aligned to the strictest, so such sizes keep it).
std::size_t servedSize(std::size_t bytes, std::size_t align) {
    // Alignments are powers of two: a mask, not a division, on every allocation and release.
    const std::size_t step = stepFor(align);
    return (bytes + step - 1) & ~(step - 1);
}

bool pooled(std::size_t served, std::size_t align) {
    return kPooled && served <= SlabPool::kLargest && align <= SlabPool::kMaxAlign;
}

SlabHead* headOf(void* block) {
    char* at = static_cast<char*>(block);
    return reinterpret_cast<SlabHead*>(at - (reinterpret_cast<std::uintptr_t>(at) & (kSlabBytes - 1)));
}

/// A slab from the spare ones, or a new one; kept for the life of the process either way.
SlabHead* takeSlab(bool arena) {
    SlabHead* s = lists.spare;
    if (s != nullptr) {
        lists.spare = s->nextSpare;
    } else {
        s = static_cast<SlabHead*>(::operator new (kSlabBytes, std::align_val_t{kSlabBytes}));
    }
    *s = SlabHead{};
    s->arena = arena;
    s->open = arena;
    return s;
}

void giveBack(SlabHead* s) {
    s->nextSpare = lists.spare;
    lists.spare = s;
}

/// The arena stops carving from its current slab; an empty one serves again at once.
void closeArenaSlab() {
    SlabHead* s = lists.arenaSlab;
    if (s == nullptr) return;
    s->open = false;
    if (s->live == 0) giveBack(s);
    lists.arenaSlab = nullptr;
    lists.arenaNext = lists.arenaEnd = nullptr;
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
        char* slab = reinterpret_cast<char*>(takeSlab(false));
        c.next = slab + kHeadBytes;
        c.end = c.next + (kSlabBytes - kHeadBytes) / served * served;
    }
    void* b = c.next;
    c.next += served;
    return b;
}

void* SlabPool::allocateInArena(std::size_t bytes, std::size_t align) {
    if (lists.arenaDepth == 0) return allocate(bytes, align);
    if (bytes == 0) bytes = 1;
    const std::size_t served = servedSize(bytes, align);
    if (!pooled(served, align)) return ::operator new (bytes, std::align_val_t{align});
    const std::size_t step = stepFor(align);
    char* at = lists.arenaNext;
    if (at != nullptr) at += (step - (reinterpret_cast<std::uintptr_t>(at) & (step - 1))) & (step - 1);
    if (lists.arenaSlab == nullptr || served > static_cast<std::size_t>(lists.arenaEnd - at)) {
        closeArenaSlab();
        SlabHead* s = takeSlab(true);
        lists.arenaSlab = s;
        lists.arenaEnd = reinterpret_cast<char*>(s) + kSlabBytes;
        at = reinterpret_cast<char*>(s) + kHeadBytes;
    }
    lists.arenaNext = at + served;
    ++lists.arenaSlab->live;
    return at;
}

void SlabPool::release(void* block, std::size_t bytes, std::size_t align) noexcept {
    if (block == nullptr) return;
    if (bytes == 0) bytes = 1;
    const std::size_t served = servedSize(bytes, align);
    if (!pooled(served, align)) {
        ::operator delete (block, std::align_val_t{align});
        return;
    }
    SlabHead* s = headOf(block);
    if (s->arena) {
        // The slab goes back whole with its last block, not block by block.
        if (--s->live == 0 && !s->open) giveBack(s);
        return;
    }
    SizeClass& c = lists.classes[served / kGrain - 1];
    auto* b = static_cast<FreeBlock*>(block);
    b->next = c.free;
    c.free = b;
}

SlabPool::Arena::Arena() {
    if (kPooled) ++lists.arenaDepth;
}

SlabPool::Arena::~Arena() {
    if (!kPooled) return;
    if (--lists.arenaDepth == 0) closeArenaSlab();
}

}  // namespace host
