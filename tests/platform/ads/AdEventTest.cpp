/*
 * Pins down how an ad event behaves when its handlers subscribe, unsubscribe or destroy the event
 * during a raise. Handlers append to a list, which the tests compare with the expected calls. A
 * subscription object keeps its handler registered until it is reset, overwritten or destroyed, so
 * tests hold it in a local even where they do not read it.
 */
#include "platform/ads/AdEvent.h"
#include "platform/ads/AdEventArgs.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace host::ads {
namespace {

using FailedEvent = AdEvent<AdFailedToLoadEventArgs>;

struct AdEventFixture : ::testing::Test {
    FailedEvent event;
    std::vector<std::string> seen;
    int sender = 0;

    // Makes a handler that also checks the sender: name "a" with message "m" records "a:m" for the
    // fixture's sender and "a:?m" for another one, so a wrong sender fails the list comparison.
    FailedEvent::Handler recorder(std::string name) {
        return [this, name](const void* s, const AdFailedToLoadEventArgs& args) {
            seen.push_back(name + (s == &sender ? ":" : ":?") + args.message);
        };
    }
    void raise(const std::string& message = "m") { event.raise(&sender, AdFailedToLoadEventArgs{message}); }
};

TEST_F(AdEventFixture, CallsSubscribersInOrderWithSenderAndArgs) {
    auto a = event.subscribe(recorder("a"));
    auto b = event.subscribe(recorder("b"));
    raise("No fill");
    EXPECT_EQ(seen, (std::vector<std::string>{"a:No fill", "b:No fill"}));
    EXPECT_EQ(event.subscriberCount(), 2u);
}

TEST_F(AdEventFixture, EndedSubscriptionIsNeverCalled) {
    auto a = event.subscribe(recorder("a"));
    { auto b = event.subscribe(recorder("b")); }
    // The subscription above ended by leaving its scope and this one ends by reset(); both ways
    // must keep the handler out of the raise.
    auto c = event.subscribe(recorder("c"));
    c.reset();
    EXPECT_FALSE(c.active());
    EXPECT_TRUE(a.active());
    raise();
    EXPECT_EQ(seen, (std::vector<std::string>{"a:m"}));
}

TEST_F(AdEventFixture, MoveAssignEndsTheOverwrittenSubscription) {
    auto a = event.subscribe(recorder("a"));
    // The new subscription is created before the assignment ends the old one. The move below then
    // hands it over without ending it.
    a = event.subscribe(recorder("b"));
    Subscription moved = std::move(a);
    raise();
    EXPECT_EQ(seen, (std::vector<std::string>{"b:m"}));
    EXPECT_FALSE(a.active());  // NOLINT(bugprone-use-after-move): a moved-from subscription is empty
    EXPECT_TRUE(moved.active());
}

TEST_F(AdEventFixture, UnsubscribingDuringRaiseStopsLaterHandlersAtOnce) {
    Subscription b;
    auto a = event.subscribe([&](const void*, const AdFailedToLoadEventArgs&) {
        seen.push_back("a");
        b.reset();
    });
    b = event.subscribe(recorder("b"));
    // b is next in line when a ends it, so it must be skipped within this same raise and not just
    // from the next one.
    raise();
    raise();
    EXPECT_EQ(seen, (std::vector<std::string>{"a", "a"}));
}

TEST_F(AdEventFixture, HandlerMayEndItsOwnSubscription) {
    Subscription self;
    self = event.subscribe([&, tag = std::string("self-with-a-long-capture-to-live-on-the-heap")](
                               const void*, const AdFailedToLoadEventArgs&) {
        // tag is read after this reset, so the raise has to keep the running closure alive until
        // it returns.
        self.reset();
        seen.push_back(tag);  // the closure must still be alive here
    });
    auto b = event.subscribe(recorder("b"));
    raise();
    raise();
    EXPECT_EQ(seen, (std::vector<std::string>{"self-with-a-long-capture-to-live-on-the-heap", "b:m", "b:m"}));
}

TEST_F(AdEventFixture, SubscribingDuringRaiseTakesEffectFromTheNextRaise) {
    std::vector<Subscription> added;
    auto a = event.subscribe([&](const void*, const AdFailedToLoadEventArgs&) {
        seen.push_back("a");
        // Enough subscriptions to force the handler list to grow while this handler runs.
        for (int i = 0; i < 16; ++i) added.push_back(event.subscribe(recorder("n")));
    });
    raise();
    EXPECT_EQ(seen, (std::vector<std::string>{"a"}));
    // Ending a stops the second raise from adding 16 more, so the 16 entries come from the
    // handlers added during the first raise.
    a.reset();
    seen.clear();
    raise();
    EXPECT_EQ(seen.size(), 16u);
}

TEST_F(AdEventFixture, SubscriptionAddedAndEndedDuringOneRaiseIsNeverCalled) {
    auto a = event.subscribe([&](const void*, const AdFailedToLoadEventArgs&) {
        auto temp = event.subscribe(recorder("temp"));
        // The subscription counts as active at once, although it ends with this handler and is
        // called in neither raise.
        EXPECT_TRUE(temp.active());
    });
    raise();
    raise();
    EXPECT_TRUE(seen.empty());
    // Ended entries must not linger in the count: after two raises only a is left.
    EXPECT_EQ(event.subscriberCount(), 1u);
}

TEST(AdEventLifetime, SubscriptionOutlivingItsEventIsHarmless) {
    // Declared outside the block so that it outlives the event, whose destruction must leave it
    // inactive and make the later reset() harmless.
    Subscription sub;
    {
        FailedEvent event;
        sub = event.subscribe([](const void*, const AdFailedToLoadEventArgs&) {});
        EXPECT_TRUE(sub.active());
    }
    EXPECT_FALSE(sub.active());
    sub.reset();
}

TEST(AdEventLifetime, EventDestroyedByItsOwnHandlerFinishesTheRaise) {
    auto event = std::make_unique<FailedEvent>();
    std::vector<std::string> seen;
    auto a = event->subscribe([&](const void*, const AdFailedToLoadEventArgs& args) {
        seen.push_back("a:" + args.message);
        // Destroys the event while its raise() is still running. b must be called all the same, so
        // the raise depends on state that outlives the event object.
        event.reset();
    });
    auto b = event->subscribe(
        [&](const void*, const AdFailedToLoadEventArgs& args) { seen.push_back("b:" + args.message); });
    // The args must stay valid while the event goes away under the raise.
    const AdFailedToLoadEventArgs args{"gone"};
    event->raise(nullptr, args);
    EXPECT_EQ(seen, (std::vector<std::string>{"a:gone", "b:gone"}));
    EXPECT_FALSE(a.active());
}

}  // namespace
}  // namespace host::ads
