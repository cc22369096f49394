#pragma once

#include "platform/ads/Subscription.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace host::ads {

namespace detail {

template <class Args>
class HandlerList final : public SubscriptionTarget {
public:
    using Handler = std::function<void(const void* sender, const Args& args)>;

    std::uint64_t add(Handler handler) {
        const std::uint64_t id = nextId_++;
        // While a raise is under way the slot vector must not move: the running handler lives there.
        (raising_ > 0 ? added_ : slots_).push_back(Slot{id, std::move(handler), true});
        return id;
    }

    void unsubscribe(std::uint64_t id) override {
        for (auto it = slots_.begin(); it != slots_.end(); ++it) {
            if (it->id != id || !it->live) continue;
            if (raising_ > 0) {
                // Marked only: the handler may be the one running right now.
                it->live = false;
            } else {
                slots_.erase(it);
            }
            return;
        }
        std::erase_if(added_, [id](const Slot& s) { return s.id == id; });
    }

    bool isSubscribed(std::uint64_t id) const override {
        auto match = [id](const Slot& s) { return s.id == id && s.live; };
        return std::any_of(slots_.begin(), slots_.end(), match) || std::any_of(added_.begin(), added_.end(), match);
    }

    void raise(const void* sender, const Args& args) {
        ++raising_;
        struct Settle {
            HandlerList& list;
            ~Settle() {
                if (--list.raising_ == 0) list.settle();
            }
        } settle{*this};
        // Handlers subscribed during this raise wait for the next one.
        const std::size_t count = slots_.size();
        for (std::size_t i = 0; i < count; ++i) {
            if (slots_[i].live && slots_[i].handler) slots_[i].handler(sender, args);
        }
    }

    std::size_t size() const {
        auto live = [](const Slot& s) { return s.live; };
        return static_cast<std::size_t>(std::count_if(slots_.begin(), slots_.end(), live)) + added_.size();
    }

private:
    struct Slot {
        std::uint64_t id;
        Handler handler;
        bool live;
    };

    void settle() {
        std::erase_if(slots_, [](const Slot& s) { return !s.live; });
        for (auto& s : added_) slots_.push_back(std::move(s));
        added_.clear();
    }

    std::vector<Slot> slots_;
    std::vector<Slot> added_;
    std::uint64_t nextId_ = 1;
    int raising_ = 0;
};

}  // namespace detail

/// One event of an ad: an ordered list of handlers, each kept by the Subscription it returned.
template <class Args>
class AdEvent {
public:
    using Handler = std::function<void(const void* sender, const Args& args)>;

    AdEvent() : handlers_(std::make_shared<detail::HandlerList<Args>>()) {}
    AdEvent(const AdEvent&) = delete;
    AdEvent& operator=(const AdEvent&) = delete;

    /// The handler is called for every later raise until the returned subscription ends.
    Subscription subscribe(Handler handler) {
        const std::uint64_t id = handlers_->add(std::move(handler));
        return Subscription(handlers_, id);
    }

    /// Calls the subscribers in subscription order. Used by SDK bindings, not by their clients.
    void raise(const void* sender, const Args& args) const {
        // Holds the list if a handler destroys the ad that owns this event.
        const auto keep = handlers_;
        keep->raise(sender, args);
    }

    std::size_t subscriberCount() const { return handlers_->size(); }

private:
    std::shared_ptr<detail::HandlerList<Args>> handlers_;
};

}  // namespace host::ads
