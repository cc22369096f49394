#pragma once

#include <cstdint>
#include <memory>

namespace host::ads {

namespace detail {

/// A handler list that a subscription can leave.
class SubscriptionTarget {
public:
    virtual ~SubscriptionTarget() = default;
    virtual void unsubscribe(std::uint64_t id) = 0;
    virtual bool isSubscribed(std::uint64_t id) const = 0;
};

}  // namespace detail

/// Keeps one handler subscribed for as long as it lives: destroying or resetting it
/// unsubscribes. It may outlive the event it came from, and the event may outlive it.
class [[nodiscard]] Subscription {
public:
    Subscription() = default;
    Subscription(std::weak_ptr<detail::SubscriptionTarget> target, std::uint64_t id);
    Subscription(Subscription&& other) noexcept;
    Subscription& operator=(Subscription&& other) noexcept;
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;
    ~Subscription();

    /// Unsubscribes now; the handler is not called again, even later in a raise under way.
    void reset();
    /// True while the handler is subscribed and its event still exists.
    bool active() const;

private:
    std::weak_ptr<detail::SubscriptionTarget> target_;
    std::uint64_t id_ = 0;
};

}  // namespace host::ads
