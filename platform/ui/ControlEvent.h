#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "platform/core/Ref.h"

namespace host {

/// An event of a retained-UI control with listeners added from code.
template <class... Args>
class ControlEvent {
public:
    /// Called at every raise for as long as the control lives. For listeners that touch an
    /// engine object, prefer the overload with a subscriber.
    void addListener(std::function<void(Args...)> listener) { add(nullptr, std::move(listener)); }
    /// Called at every raise until `subscriber` is destroyed.
    void addListener(const EngineObject& subscriber, std::function<void(Args...)> listener) {
        add(subscriber.anchor(), std::move(listener));
    }
    /// Listeners whose subscriber is still alive.
    std::size_t listenerCount() const {
        std::size_t n = 0;
        for (const auto& l : listeners_) n += l.live() ? 1 : 0;
        return n;
    }

    /// Calls the live listeners in the order they were added. Stops when `owner` (the control)
    /// is destroyed by a listener; listeners added meanwhile wait for the next raise.
    void invoke(const EngineObject& owner, Args... args) {
        const std::size_t count = listeners_.size();
        ++raising_;
        for (std::size_t i = 0; i < count && i < listeners_.size() && owner.isAlive(); ++i) {
            if (!listeners_[i].live()) continue;
            // A copy: the listener may add listeners and so move the stored one.
            auto call = listeners_[i].call;
            call(args...);
        }
        --raising_;
    }

private:
    struct Listener {
        std::shared_ptr<detail::Anchor> subscriber;  // null: not tied to an object
        std::function<void(Args...)> call;
        bool live() const { return !subscriber || subscriber->alive; }
    };

    void add(std::shared_ptr<detail::Anchor> subscriber, std::function<void(Args...)> listener) {
        if (!listener) return;
        // Dead subscribers are dropped here, never during a raise (it walks by index).
        if (raising_ == 0) std::erase_if(listeners_, [](const Listener& l) { return !l.live(); });
        listeners_.push_back(Listener{std::move(subscriber), std::move(listener)});
    }

    std::vector<Listener> listeners_;
    int raising_ = 0;
};

}  // namespace host
