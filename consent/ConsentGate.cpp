/*
 * Decides, as its object wakes, whether a panel asks for consent and which one. When the check is
 * on, whyAskAgain compares the stored consent string and basis text with the settings in force; an
 * empty answer hides this object and requests the next scene. Otherwise the object stays, or gives
 * way to the by-the-book panel if that style is set.
 */
#include "consent/ConsentGate.h"

#include "consent/ConsentKeys.h"
#include "consent/ConsentSettings.h"
#include "consent/ConsentString.h"
#include "consent/GameLinks.h"
#include "consent/tcf/TcString.h"
#include "consent/tcf/TcfKeys.h"
#include "platform/core/World.h"
#include "platform/log/Log.h"
#include "platform/prefs/PreferencesStore.h"

namespace {

// 13 months, as the framework's policy counts them, in the string's deciseconds.
constexpr std::int64_t kValidDeciseconds = 390LL * 24 * 60 * 60 * 10;

// std::set iterates in ascending order, so equal sets give equal text: {4, 1, 3} becomes "1,3,4"
// and an empty set "".
std::string ids(const std::set<int>& set) {
    std::string out;
    for (int id : set) {
        if (!out.empty()) out += ',';
        out += std::to_string(id);
    }
    return out;
}

}  // namespace

// The result is compared as exact text with the stored basis, so changing a label, a separator or
// the order here makes earlier decisions count as outdated.
std::string ConsentGate::basisInForce(host::World& world) {
    const tcf::TcfSettings s = ConsentString::loadSettings(world.resources(), world.log());
    host::Log quiet;
    const std::string policy = GameLinks::load(world.resources(), quiet).privacyPolicy;
    return "allowed=" + ids(s.personalisedAdsAllowed.purposes) + "/" + ids(s.personalisedAdsAllowed.vendors) +
           ";refused=" + ids(s.personalisedAdsRefused.purposes) + "/" + ids(s.personalisedAdsRefused.vendors) +
           ";withheld=" + ids(s.withheldUnder16) + ";privacyPolicy=" + policy;
}

// The first reason found is returned, and empty text means the decision still holds.
std::string ConsentGate::whyAskAgain(host::World& world) {
    const host::PreferencesStore& store = world.prefs();
    const std::string stored = store.getString(tcf::TcfKeys::kTcString);
    if (stored.empty()) return "no decision on record";
    const auto decoded = tcf::TcString::decode(stored);
    if (!decoded.error.empty()) return "the string on record does not decode";
    const tcf::TcfSettings settings = ConsentString::loadSettings(world.resources(), world.log());
    // Milliseconds divided by 100 are deciseconds, the unit lastUpdated is compared in.
    const std::int64_t now = world.clock().epochMilliseconds() / 100;
    // 390 days are 336,960,000 deciseconds; a decision exactly that old has already expired.
    if (now - decoded.model.lastUpdated >= kValidDeciseconds) return "the decision is 13 months old or more";
    if (decoded.model.policyVersion != 4) return "it was made under another policy version";
    if (decoded.model.vendorListVersion != settings.vendorListVersion)
        return "it was made under another vendor-list version";
    if (store.getString(consent_keys::kConsentBasis) != basisInForce(world))
        return "the purposes or the privacy policy have changed since";
    return {};
}

void ConsentGate::awake() {
    const ConsentSettings settings = ConsentSettings::load(resources(), log());
    if (atStart && settings.whenNeeded()) {
        const std::string why = whyAskAgain(world());
        if (why.empty()) {
            log().info("ConsentGate: the decision on record is valid; no panel");
            gameObject().setActive(false);
            world().requestSceneLoad(nextScene);
            // Returning here keeps the exchange below from opening the other panel after the next
            // scene has been requested.
            return;
        }
        log().info("ConsentGate: asking again: " + why);
    }
    if (!settings.byTheBook()) return;
    host::GameObject* book = byTheBookPanel.get();
    if (book == nullptr) {
        log().warning("ConsentGate: style is by-the-book but no byTheBookPanel is set; the panel as designed");
        return;
    }
    // Nothing pre-ticked: before a first decision, personalised ads start off.
    if (prefs().getString(tcf::TcfKeys::kTcString).empty()) prefs().setInt(consent_keys::kNpa, 1);
    // Inactive before its children wake, so the panel as designed never starts.
    gameObject().setActive(false);
    book->setActive(true);
}
