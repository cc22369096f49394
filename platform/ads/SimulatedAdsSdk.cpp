/*
 * Plays an ad network in memory, driven by game time. Calls on the SDK or on an ad reach one
 * shared core, which changes the ad's state and queues the answers by due time; update() then
 * takes the due entries, applies them to the ad, records each event and raises it to the
 * subscribers. The SDK owns the core, the ads refer to it weakly and it refers to them weakly, so
 * no ownership cycle forms. No lock guards this state, so calls and updates belong on one thread.
 */
#include "platform/ads/SimulatedAdsSdk.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "platform/prefs/PreferencesStore.h"

namespace host::ads {

namespace detail {

// Holds all state of one simulated SDK. An ad's id is its position in `ads` plus one, so entries
// must never be removed or reordered: the first ad is 1 and stays 1 after it is destroyed.
class SimulatedAdsCore {
public:
    // A new load can leave any state except Destroyed, which is final. Showing and Shown are
    // reached by interstitials only; a banner on show stays Loaded.
    enum class State { Created, Loading, Loaded, Failed, Showing, Shown, Destroyed };

    struct Ad {
        AdFormat format;
        State state = State::Created;
        // Weak, so the core does not keep an ad alive that the game has dropped.
        std::weak_ptr<AdEvents> events;
        // The address given to handlers and compared by idOf(); it is never dereferenced here.
        const void* sender = nullptr;
        /// Between its opening and closed events.
        bool open = false;
        AdSize size = AdSize::SmartBanner;
        AdPosition position = AdPosition::Top;
    };

    /// An answer or show event waiting for its time.
    struct Pending {
        float due;
        std::uint64_t seq;
        /// The update count when it was scheduled; it is never delivered by that same update.
        std::uint64_t frame;
        AdId ad;
        SdkEventKind kind;
        std::string message;
    };

    explicit SimulatedAdsCore(SimulatedAdsConfig cfg) : config(std::move(cfg)) {}

    AdId addAd(AdFormat format, std::weak_ptr<AdEvents> raiser, const void* sender) {
        ads.push_back(
            Ad{format, State::Created, std::move(raiser), sender, false, AdSize::SmartBanner, AdPosition::Top});
        return static_cast<AdId>(ads.size());
    }

    // Returns null for 0, negative ids and ids past the last ad. The pointer holds only until the
    // next addAd(), which may move the elements.
    Ad* find(AdId id) {
        if (id < 1 || static_cast<std::size_t>(id) > ads.size()) return nullptr;
        return &ads[static_cast<std::size_t>(id) - 1];
    }

    SdkCall makeCall(SdkCallKind kind, AdId id = 0) {
        SdkCall call;
        call.kind = kind;
        call.adId = id;
        if (Ad* ad = find(id)) call.format = ad->format;
        call.time = now;
        return call;
    }

    void record(const SdkCall& call) {
        calls.push_back(call);
        // The caller's call, not the record's element: an observer that calls back into the SDK
        // may grow the record.
        if (callObserver) callObserver(call);
    }

    /// As a real SDK does: the framework's keys from the device preferences, at each request.
    void readConsent(SdkCall& call) const {
        // The source is asked again at each load, so consent stored between two loads shows up in
        // the second. Without a source, or with a null store, readConsent stays false.
        const PreferencesStore* store = preferences ? preferences() : nullptr;
        if (store == nullptr) return;
        call.readConsent = true;
        if (store->hasKey("IABTCF_TCString")) call.tcString = store->getString("IABTCF_TCString");
        if (store->hasKey("IABTCF_gdprApplies")) call.gdprApplies = store->getInt("IABTCF_gdprApplies");
    }

    void loadAd(AdId id, const AdRequest& request) {
        Ad* ad = find(id);
        SdkCall call = makeCall(SdkCallKind::LoadAd, id);
        call.request = request;
        readConsent(call);
        // Settled before recording, so a load on a destroyed ad still leaves an entry, marked as
        // ignored.
        call.ignored = ad == nullptr || ad->state == State::Destroyed;
        record(call);
        if (ad == nullptr || ad->state == State::Destroyed) return;

        // Only load answers are dropped. A closed event still queued for an ad on show has to
        // survive, or that ad would stay open.
        cancel(id, [](SdkEventKind k) { return k == SdkEventKind::Loaded || k == SdkEventKind::FailedToLoad; });
        ad->state = State::Loading;
        // A load at time 2.0 with a delay of 0.5 is due at 2.5; a delay of -1 makes it due at 2.0,
        // which the next update delivers.
        const float due = now + std::max(config.loadDelay, 0.0f);
        switch (config.fill) {
            case SimulatedAdsConfig::Served: schedule(due, id, SdkEventKind::Loaded); break;
            case SimulatedAdsConfig::Failed:
                schedule(due, id, SdkEventKind::FailedToLoad, config.failureMessage);
                break;
            // Nothing is queued, so the ad stays in Loading until another load or destroy().
            case SimulatedAdsConfig::Silent: break;
        }
    }

    bool isLoaded(AdId id) {
        const Ad* ad = find(id);
        const bool answer = ad != nullptr && ad->state == State::Loaded;
        SdkCall call = makeCall(SdkCallKind::IsLoaded, id);
        call.flag = answer;
        record(call);
        return answer;
    }

    void show(AdId id) {
        Ad* ad = find(id);
        const bool loaded = ad != nullptr && ad->state == State::Loaded;
        SdkCall call = makeCall(SdkCallKind::Show, id);
        call.ignored = !loaded;
        record(call);
        if (!loaded) return;
        // Leaves Loaded at once, before the opening event arrives, so a second show() in the same
        // frame is ignored.
        ad->state = State::Showing;
        schedule(now, id, SdkEventKind::Opening);
        // Shown at 10 with a duration of 3, the ad opens at 10 and closes at 13. With a duration
        // of 0 both are due at 10, and the opening still comes first because it was scheduled
        // first.
        schedule(now + std::max(config.showDuration, 0.0f), id, SdkEventKind::Closed);
    }

    void destroy(AdId id) {
        Ad* ad = find(id);
        // An unknown id is treated like an ad that is already destroyed.
        const bool again = ad == nullptr || ad->state == State::Destroyed;
        SdkCall call = makeCall(again ? SdkCallKind::DestroyAgain : SdkCallKind::Destroy, id);
        call.ignored = again;
        record(call);
        if (again) return;
        ad->state = State::Destroyed;
        // Drops the closed event too: an ad destroyed while open never reports closing.
        cancel(id, [](SdkEventKind) { return true; });
    }

    // Simulates a tap on the ad and returns false when there is nothing to tap. It adds no call
    // record, since the tap comes from the player and not from the game.
    bool click(AdId id) {
        Ad* ad = find(id);
        if (ad == nullptr) return false;
        if (ad->format == AdFormat::Banner && ad->state == State::Loaded) {
            schedule(now, id, SdkEventKind::Opening);
            schedule(now, id, SdkEventKind::LeavingApplication);
            schedule(now + std::max(config.showDuration, 0.0f), id, SdkEventKind::Closed);
            return true;
        }
        // Only the leaving event is added, because show() has already queued the opening and
        // closing of an interstitial.
        if (ad->format == AdFormat::Interstitial && ad->state == State::Showing) {
            schedule(now, id, SdkEventKind::LeavingApplication);
            return true;
        }
        return false;
    }

    AdId shownInterstitial() const {
        // The last one opened: a second show over a first covers it.
        for (std::size_t i = ads.size(); i > 0; --i) {
            const Ad& ad = ads[i - 1];
            // The opening event sets `open` on delivery, so an ad counts as on show only from the
            // update after show().
            if (ad.format == AdFormat::Interstitial && ad.open && ad.state != State::Destroyed)
                return static_cast<AdId>(i);
        }
        return 0;
    }

    // Replaces the timed closing with one due now: an ad shown at 10 for 3 seconds and closed at
    // 11 gets its closed event from the next update, not at 13. Until then it is still on show,
    // and another tap merely swaps the queued entry again.
    bool closeShown() {
        const AdId id = shownInterstitial();
        if (id == 0) return false;
        cancel(id, [](SdkEventKind k) { return k == SdkEventKind::Closed; });
        schedule(now, id, SdkEventKind::Closed);
        return true;
    }

    void update(float gameTime) {
        now = gameTime;
        // Raised before any delivery, so entries scheduled by handlers in this update carry its
        // number and older ones a smaller one.
        ++frame;
        // One entry at a time: a handler may load, show or destroy, which edits the queue.
        while (!pending.empty()) {
            const Pending& front = pending.front();
            // The queue is sorted, so nothing behind an entry that is not yet due can be due. The
            // frame test stops a handler that reloads with zero delay from keeping this loop
            // running forever.
            if (front.frame == frame || front.due > gameTime) break;
            // Taken out before delivery, because a handler may insert into the vector and
            // invalidate `front`.
            Pending next = std::move(pending.front());
            pending.erase(pending.begin());
            deliver(std::move(next));
        }
    }

    template <class Pred>
    void cancel(AdId id, Pred kindMatches) {
        std::erase_if(pending, [&](const Pending& p) { return p.ad == id && kindMatches(p.kind); });
    }

    // Keeps `pending` sorted by due time: with entries due at 1, 2 and 3, a new one due at 2 goes
    // between the second and the third.
    void schedule(float due, AdId id, SdkEventKind kind, std::string message = {}) {
        // After every entry due no later: equal times keep the order they were scheduled in.
        auto at =
            std::upper_bound(pending.begin(), pending.end(), due, [](float t, const Pending& p) { return t < p.due; });
        pending.insert(at, Pending{due, seq++, frame, id, kind, std::move(message)});
    }

    // Changes the ad's state first, then records the event, tells the observer and calls the
    // subscribers last, so a loaded handler that asks isLoaded() gets true.
    void deliver(Pending p) {
        Ad* ad = find(p.ad);
        if (ad == nullptr || ad->state == State::Destroyed) return;
        switch (p.kind) {
            case SdkEventKind::Loaded: ad->state = State::Loaded; break;
            case SdkEventKind::FailedToLoad: ad->state = State::Failed; break;
            case SdkEventKind::Closed:
                // A load started while the ad was open has already moved the state on, and closing
                // must not undo it. A clicked banner likewise stays Loaded.
                if (ad->state == State::Showing) ad->state = State::Shown;
                ad->open = false;
                break;
            case SdkEventKind::Opening: ad->open = true; break;
            case SdkEventKind::LeavingApplication: break;
        }
        // Copied out before any handler runs: a handler that creates an ad moves `ads`.
        const auto target = ad->events.lock();
        const void* sender = ad->sender;

        SdkEvent event{p.kind, p.ad, ad->format, now, std::move(p.message)};
        events.push_back(event);
        if (eventObserver) eventObserver(event);
        // For an ad the game has dropped, the event is recorded but has nobody to reach. Otherwise
        // the locked pointer keeps the ad alive until its handlers return.
        if (!target) return;
        switch (p.kind) {
            case SdkEventKind::Loaded: target->OnAdLoaded.raise(sender, AdEventArgs{}); break;
            case SdkEventKind::FailedToLoad:
                // The text can be moved away here because the record and the observer have already
                // had it.
                target->OnAdFailedToLoad.raise(sender, AdFailedToLoadEventArgs{std::move(event.message)});
                break;
            case SdkEventKind::Opening: target->OnAdOpening.raise(sender, AdEventArgs{}); break;
            case SdkEventKind::Closed: target->OnAdClosed.raise(sender, AdEventArgs{}); break;
            case SdkEventKind::LeavingApplication: target->OnAdLeavingApplication.raise(sender, AdEventArgs{}); break;
        }
    }

    SimulatedAdsConfig config;
    std::vector<Ad> ads;
    // Sorted by due time; update() relies on the earliest entry being at the front, so additions
    // must go through schedule().
    std::vector<Pending> pending;
    std::vector<SdkCall> calls;
    std::vector<SdkEvent> events;
    SimulatedAdsSdk::CallObserver callObserver;
    SimulatedAdsSdk::PreferencesSource preferences;
    SimulatedAdsSdk::EventObserver eventObserver;
    // Kept for reading back only; it has no effect on how loads are answered.
    RequestConfiguration requestConfiguration;
    std::string appId;
    // Loads do not check this, so ads are answered without initialize() too.
    bool initialized = false;
    bool pauseOnBackground = false;
    float now = 0.0f;
    // Counts the updates so far. It is 0 before the first, so entries queued by then can be
    // delivered in update 1.
    std::uint64_t frame = 0;
    std::uint64_t seq = 0;
};

}  // namespace detail

namespace {

using detail::SimulatedAdsCore;

// The ads hold the SDK weakly: an ad kept after its SDK is gone ignores every call.
class SimulatedBanner final : public BannerView {
public:
    explicit SimulatedBanner(std::weak_ptr<SimulatedAdsCore> core) : core_(std::move(core)) {}
    // Set after construction, because the core hands out the id only once it has the finished
    // object to register. Until then 0 matches no ad.
    void setId(AdId id) { id_ = id; }

    void loadAd(const AdRequest& request) override {
        if (auto core = core_.lock()) core->loadAd(id_, request);
    }
    void destroy() override {
        if (auto core = core_.lock()) core->destroy(id_);
    }

private:
    std::weak_ptr<SimulatedAdsCore> core_;
    AdId id_ = 0;
};

class SimulatedInterstitial final : public InterstitialAd {
public:
    explicit SimulatedInterstitial(std::weak_ptr<SimulatedAdsCore> core) : core_(std::move(core)) {}
    void setId(AdId id) { id_ = id; }

    void loadAd(const AdRequest& request) override {
        if (auto core = core_.lock()) core->loadAd(id_, request);
    }
    bool isLoaded() const override {
        auto core = core_.lock();
        // Also false once the SDK is gone, and then no call is recorded.
        return core && core->isLoaded(id_);
    }
    void show() override {
        if (auto core = core_.lock()) core->show(id_);
    }
    void destroy() override {
        if (auto core = core_.lock()) core->destroy(id_);
    }

private:
    std::weak_ptr<SimulatedAdsCore> core_;
    AdId id_ = 0;
};

}  // namespace

SimulatedAdsSdk::SimulatedAdsSdk() : SimulatedAdsSdk(SimulatedAdsConfig{}) {}

SimulatedAdsSdk::SimulatedAdsSdk(SimulatedAdsConfig config)
    : core_(std::make_shared<SimulatedAdsCore>(std::move(config))) {}

SimulatedAdsSdk::~SimulatedAdsSdk() = default;

void SimulatedAdsSdk::setiOSAppPauseOnBackground(bool pause) {
    SdkCall call = core_->makeCall(SdkCallKind::SetiOSAppPauseOnBackground);
    call.flag = pause;
    // Stored before the call is recorded, so an observer that reads the SDK back sees the new
    // value.
    core_->pauseOnBackground = pause;
    core_->record(call);
}

void SimulatedAdsSdk::initialize(const std::string& appId) {
    SdkCall call = core_->makeCall(SdkCallKind::Initialize);
    call.appId = appId;
    core_->appId = appId;
    core_->initialized = true;
    core_->record(call);
}

void SimulatedAdsSdk::setRequestConfiguration(const RequestConfiguration& configuration) {
    SdkCall call = core_->makeCall(SdkCallKind::SetRequestConfiguration);
    call.configuration = configuration;
    core_->requestConfiguration = configuration;
    core_->record(call);
}

std::shared_ptr<BannerView> SimulatedAdsSdk::createBanner(const std::string& adUnitId, AdSize size,
                                                          AdPosition position) {
    auto banner = std::make_shared<SimulatedBanner>(core_);
    // Taken as a BannerView pointer before it becomes `const void*`, since handlers must cast the
    // sender back to exactly that type; the address of another base could differ.
    const BannerView* view = banner.get();
    const AdId id = core_->addAd(AdFormat::Banner, banner, view);
    banner->setId(id);
    core_->find(id)->size = size;
    core_->find(id)->position = position;
    SdkCall call = core_->makeCall(SdkCallKind::CreateBanner, id);
    call.adUnitId = adUnitId;
    call.size = size;
    call.position = position;
    core_->record(call);
    return banner;
}

std::shared_ptr<InterstitialAd> SimulatedAdsSdk::createInterstitial(const std::string& adUnitId) {
    auto ad = std::make_shared<SimulatedInterstitial>(core_);
    const InterstitialAd* view = ad.get();
    const AdId id = core_->addAd(AdFormat::Interstitial, ad, view);
    ad->setId(id);
    SdkCall call = core_->makeCall(SdkCallKind::CreateInterstitial, id);
    call.adUnitId = adUnitId;
    core_->record(call);
    return ad;
}

void SimulatedAdsSdk::update(float gameTime) {
    // Held: should a handler destroy this SDK, the core still finishes the update safely.
    const auto core = core_;
    core->update(gameTime);
}

AdId SimulatedAdsSdk::shownInterstitial() const { return core_->shownInterstitial(); }

bool SimulatedAdsSdk::closeInterstitial() { return core_->closeShown(); }

void SimulatedAdsSdk::shownBanners(std::vector<ShownBanner>& out) const {
    out.clear();
    for (std::size_t i = 0; i < core_->ads.size(); ++i) {
        const SimulatedAdsCore::Ad& ad = core_->ads[i];
        // A reload puts the banner in Loading, so it leaves this list until a loaded event
        // arrives, and stays out if the load fails.
        if (ad.format == AdFormat::Banner && ad.state == SimulatedAdsCore::State::Loaded)
            out.push_back(ShownBanner{static_cast<AdId>(i + 1), ad.size, ad.position});
    }
}

// Entries already queued keep their times and outcomes; only later loads, shows and clicks use the
// new values.
void SimulatedAdsSdk::setConfig(const SimulatedAdsConfig& config) { core_->config = config; }
const SimulatedAdsConfig& SimulatedAdsSdk::config() const { return core_->config; }

bool SimulatedAdsSdk::clickAd(AdId id) { return core_->click(id); }

// Refers to the live list, which grows with further calls, so references to its elements may not
// outlast the next one.
const std::vector<SdkCall>& SimulatedAdsSdk::calls() const { return core_->calls; }
const std::vector<SdkEvent>& SimulatedAdsSdk::events() const { return core_->events; }

// Empties the logs only; the ads, their ids and the queued events stay.
void SimulatedAdsSdk::clearRecords() {
    core_->calls.clear();
    core_->events.clear();
}

void SimulatedAdsSdk::setCallObserver(CallObserver observer) { core_->callObserver = std::move(observer); }
void SimulatedAdsSdk::setPreferences(PreferencesSource source) { core_->preferences = std::move(source); }
void SimulatedAdsSdk::setEventObserver(EventObserver observer) { core_->eventObserver = std::move(observer); }

const RequestConfiguration& SimulatedAdsSdk::currentRequestConfiguration() const { return core_->requestConfiguration; }
bool SimulatedAdsSdk::initialized() const { return core_->initialized; }
const std::string& SimulatedAdsSdk::appId() const { return core_->appId; }
bool SimulatedAdsSdk::pauseOnBackground() const { return core_->pauseOnBackground; }

std::size_t SimulatedAdsSdk::adCount() const { return core_->ads.size(); }

// Expects the address the ad was registered with, the same one handlers get as sender. A destroyed
// ad is still found while something holds it; one that no longer exists gives 0.
AdId SimulatedAdsSdk::idOf(const void* ad) const {
    if (ad == nullptr) return 0;
    for (std::size_t i = 0; i < core_->ads.size(); ++i) {
        const auto& rec = core_->ads[i];
        if (rec.sender == ad && !rec.events.expired()) return static_cast<AdId>(i + 1);
    }
    return 0;
}

// An unknown id gives false here, although destroy() treats it as already destroyed.
bool SimulatedAdsSdk::isDestroyed(AdId id) const {
    const auto* ad = core_->find(id);
    return ad != nullptr && ad->state == SimulatedAdsCore::State::Destroyed;
}

// Counts queued events, not ads: an interstitial just shown adds two, its opening and its closing.
std::size_t SimulatedAdsSdk::pendingCount() const { return core_->pending.size(); }

}  // namespace host::ads
