#pragma once

#include <cstddef>
#include <memory>
#include <type_traits>

#include "platform/core/SlabPool.h"

namespace host {

namespace detail {
/// Shared between an engine object and every reference to it; cleared when the object dies.
struct Anchor {
    bool alive = true;
};
}  // namespace detail

/// Base of everything a reference can point at: scene objects and components.
class EngineObject {
public:
    EngineObject() = default;
    EngineObject(const EngineObject&) = delete;
    EngineObject& operator=(const EngineObject&) = delete;
    virtual ~EngineObject() { markDestroyed(); }

    // Objects and components come from slabs, those of a scene being built from its arena: what
    // a scene makes lies together in the order made, and its unload gives back whole slabs.
    static void* operator new(std::size_t bytes) { return SlabPool::allocateInArena(bytes); }
    static void* operator new(std::size_t bytes, std::align_val_t align) {
        return SlabPool::allocateInArena(bytes, static_cast<std::size_t>(align));
    }
    static void operator delete(void* block, std::size_t bytes) noexcept { SlabPool::release(block, bytes); }
    static void operator delete(void* block, std::size_t bytes, std::align_val_t align) noexcept {
        SlabPool::release(block, bytes, static_cast<std::size_t>(align));
    }

    /// False once the object has been destroyed (its memory may still be pending release).
    bool isAlive() const { return alive_; }
    /// Made by the first reference: an object nothing refers to has none to make or release.
    const std::shared_ptr<detail::Anchor>& anchor() const {
        if (!anchor_) {
            anchor_ = std::allocate_shared<detail::Anchor>(SlabAllocator<detail::Anchor>{});
            anchor_->alive = alive_;
        }
        return anchor_;
    }

protected:
    void markDestroyed() {
        alive_ = false;
        if (anchor_) anchor_->alive = false;
    }

private:
    mutable std::shared_ptr<detail::Anchor> anchor_;
    bool alive_ = true;
};

/// A reference to a scene object or component that reads as empty once its target is destroyed.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) {  // NOLINT: implicit like a pointer
        if (target != nullptr) {
            anchor_ = target->anchor();
            ptr_ = target;
        }
    }
    Ref(T& target) : Ref(&target) {}
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& other) : Ref(other.get()) {}

    T* get() const { return anchor_ && anchor_->alive ? ptr_ : nullptr; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool empty() const { return get() == nullptr; }
    void reset() {
        anchor_.reset();
        ptr_ = nullptr;
    }

    friend bool operator==(const Ref& a, const Ref& b) { return a.get() == b.get(); }
    friend bool operator==(const Ref& a, std::nullptr_t) { return a.get() == nullptr; }

private:
    std::shared_ptr<detail::Anchor> anchor_;
    T* ptr_ = nullptr;
};

}  // namespace host
