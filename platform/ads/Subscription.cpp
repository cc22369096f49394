/*
 * Keeps only a weak reference to the handler list, so each call that needs the list locks it first
 * and treats a vanished list as nothing to do.
 */
#include "platform/ads/Subscription.h"

#include <utility>

namespace host::ads {

Subscription::Subscription(std::weak_ptr<detail::SubscriptionTarget> target, std::uint64_t id)
    : target_(std::move(target)), id_(id) {}

Subscription::Subscription(Subscription&& other) noexcept
    : target_(std::move(other.target_)), id_(std::exchange(other.id_, 0)) {}

Subscription& Subscription::operator=(Subscription&& other) noexcept {
    if (this != &other) {
        // The handler held so far must leave its list before the id is overwritten.
        reset();
        target_ = std::move(other.target_);
        id_ = std::exchange(other.id_, 0);
    }
    return *this;
}

Subscription::~Subscription() { reset(); }

void Subscription::reset() {
    if (auto target = target_.lock()) target->unsubscribe(id_);
    target_.reset();
    id_ = 0;
}

bool Subscription::active() const {
    auto target = target_.lock();
    return target && target->isSubscribed(id_);
}

}  // namespace host::ads
