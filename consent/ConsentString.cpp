/*
 * Turns the panel's answers into an encoded consent string and the store keys that go with it.
 * panelChoices() and recordedChoices() collect the answers, so these must be in the store first.
 * modelFor() works out the grants without touching the store, and write() joins choices, settings
 * and clock, encodes the model and stores the outcome.
 */
#include "consent/ConsentString.h"

#include <algorithm>
#include <filesystem>

#include "consent/ConsentAges.h"
#include "consent/ConsentGate.h"
#include "consent/ConsentKeys.h"
#include "consent/ConsentMode.h"
#include "consent/tcf/TcString.h"
#include "consent/tcf/TcfKeys.h"
#include "platform/core/World.h"
#include "platform/log/Log.h"
#include "platform/prefs/PreferencesStore.h"
#include "platform/resources/Resources.h"
#include "platform/text/Numbers.h"
#include "region/RegionKeys.h"

// The order of the tests decides. A kAge16 of 1 wins over the question's answer, and an answer
// within the allowed range wins over kAge13. An answer outside that range falls through to kAge13.
int ConsentString::provenByPanel(const host::PreferencesStore& store, bool askedAge) {
    if (store.getInt(consent_keys::kAge16) == 1) return 16;
    const std::int32_t answer = store.getInt(consent_keys::kConsentAgeAnswer);
    if (askedAge && answer >= ConsentAges::kYoungest && answer <= ConsentAges::kDefaultAge) return answer;
    if (store.getInt(consent_keys::kAge13) == 1) return 13;
    return 0;
}

ConsentString::Choices ConsentString::panelChoices(host::World& world, bool askedAge) {
    const host::PreferencesStore& store = world.prefs();
    Choices c;
    c.refusedPersonalisedAds = store.getInt(consent_keys::kNpa) == 1;
    c.provenAge = provenByPanel(store, askedAge);
    c.consentAge = ConsentAges::load(world.resources(), world.log()).ageFor(store.getString(region_keys::kCountryCode));
    return c;
}

// Takes the NPA answer and the consent age from panelChoices() and replaces the proven age. If no
// purposes were recorded, modelFor() goes by the personalised-ads toggle again.
ConsentString::Choices ConsentString::recordedChoices(host::World& world, int provenAge) {
    Choices c = panelChoices(world);
    c.provenAge = provenAge;
    c.purposes = chosenPurposes(world.prefs());
    return c;
}

std::optional<std::set<int>> ConsentString::chosenPurposes(const host::PreferencesStore& store) {
    // An absent key and an empty list differ: absent lets the toggle decide, while an empty list
    // is a choice of no purpose and grants nothing.
    if (!store.hasKey(consent_keys::kConsentPurposes)) return std::nullopt;
    std::set<int> purposes;
    const std::string text = store.getString(consent_keys::kConsentPurposes);
    std::size_t at = 0;
    while (at < text.size()) {
        // For the last item min() turns npos into the text's length, so the next position lies
        // past the end and the loop stops. Items that don't parse or lie outside 1 to 24 are
        // dropped: "1,30,7" gives 1 and 7.
        const std::size_t comma = std::min(text.find(',', at), text.size());
        int id = 0;
        if (host::parseWhole(std::string_view(text).substr(at, comma - at), id) && id >= 1 && id <= 24)
            purposes.insert(id);
        at = comma + 1;
    }
    return purposes;
}

tcf::TcModel ConsentString::modelFor(const tcf::TcfSettings& s, const Choices& choices, std::int64_t created,
                                     std::int64_t now) {
    tcf::TcModel m;
    m.created = created;
    m.lastUpdated = now;
    m.cmpId = s.cmpId;
    m.cmpVersion = s.cmpVersion;
    m.consentScreen = s.consentScreen;
    m.consentLanguage = s.consentLanguage;
    m.vendorListVersion = s.vendorListVersion;
    m.policyVersion = 4;
    m.isServiceSpecific = true;
    m.useNonStandardTexts = s.useNonStandardTexts;
    m.purposeOneTreatment = s.purposeOneTreatment;
    m.publisherCC = s.publisherCC;
    // Set before the early return below, so a model that grants nothing still carries the
    // disclosed vendors.
    m.hasDisclosedVendors = true;
    m.disclosedVendors = s.disclosedVendors;
    // A child below the age of digital consent cannot give it: nothing is granted at all.
    if (choices.belowConsentAge()) return m;
    if (choices.purposes) {
        // Only what the game asks for can be chosen; no purpose chosen leaves no vendor a reason.
        for (int p : *choices.purposes) {
            if (s.personalisedAdsAllowed.purposes.count(p) > 0) m.purposeConsents.insert(p);
        }
        if (!m.purposeConsents.empty()) m.vendorConsents = s.personalisedAdsAllowed.vendors;
    } else {
        const tcf::TcfSettings::Grant& grant =
            choices.refusedPersonalisedAds ? s.personalisedAdsRefused : s.personalisedAdsAllowed;
        m.purposeConsents = grant.purposes;
        m.vendorConsents = grant.vendors;
    }
    // Applies after either branch, so purposes chosen one by one are cut as well. Where the
    // consent age is 13, a proven 14 can consent but still loses the withheld purposes.
    if (choices.provenAge < 16) {
        for (int p : s.withheldUnder16) m.purposeConsents.erase(p);
    }
    return m;
}

tcf::TcfSettings ConsentString::loadSettings(host::Resources& resources, host::Log& log) {
    const std::string file = std::string(kSettingsResource) + ".json";
    const auto text = resources.loadText(kSettingsResource, ".json");
    if (!text) {
        // The error code keeps a failed check from throwing; it then counts as no folder, and the
        // built-in settings are used without a warning.
        std::error_code ec;
        if (!resources.root().empty() && std::filesystem::is_directory(resources.root(), ec))
            log.warning("Consent string settings: no " + file + " in the resource folder; using the built-in settings");
        return {};
    }
    std::string error;
    auto settings = tcf::TcfSettings::parse(*text, error);
    if (!settings) {
        log.warning("Consent string settings: " + file + ": " + error + "; using the built-in settings");
        return {};
    }
    return *settings;
}

std::string ConsentString::write(host::World& world, const Choices& choices) {
    host::PreferencesStore& store = world.prefs();
    // Only a stored 0 stops here, before any key is changed; with the key absent the decision is
    // written.
    if (store.hasKey(tcf::TcfKeys::kGdprApplies) && store.getInt(tcf::TcfKeys::kGdprApplies) == 0) return {};

    // This flag and the purposes are stored before encoding, so they describe the new decision
    // even when no string can be written.
    store.setInt(consent_keys::kBelowConsentAge, choices.belowConsentAge() ? 1 : 0);
    if (choices.purposes) {
        std::string list;
        for (int p : *choices.purposes) {
            if (!list.empty()) list += ',';
            list += std::to_string(p);
        }
        store.setString(consent_keys::kConsentPurposes, list);
    } else {
        // A list left from an earlier decision would make recordedChoices() use those purposes
        // instead of the toggle.
        store.deleteKey(consent_keys::kConsentPurposes);
    }
    const tcf::TcfSettings settings = loadSettings(world.resources(), world.log());
    const std::int64_t ms = world.clock().epochMilliseconds();
    // Floor division: a time before the epoch stays negative, and the encoder refuses it.
    const std::int64_t now = ms >= 0 ? ms / 100 : -((-ms + 99) / 100);
    std::int64_t created = now;
    if (const std::string stored = store.getString(tcf::TcfKeys::kTcString); !stored.empty()) {
        const auto previous = tcf::TcString::decode(stored);
        // A stored string that does not decode, or whose creation lies after the present clock
        // time, is not carried on; the creation time is then now.
        if (previous.error.empty() && previous.model.created <= now) created = previous.model.created;
    }
    tcf::TcModel model = modelFor(settings, choices, created, now);
    // The language the player read the panel in, whatever the settings file says.
    model.consentLanguage = world.localization().consentLanguage();
    const auto encoded = tcf::TcString::encode(model);
    if (!encoded.error.empty()) {
        // A stale string would still speak for the old choices: better none at all.
        world.log().warning("Consent string not written: " + encoded.error);
        tcf::TcfKeys::clear(store);
        // Writes an explicit "denied" to all four keys, so no signal granted by an earlier
        // decision remains.
        ConsentMode::deniedAll().write(store);
        return {};
    }
    tcf::TcfKeys::write(store, model, encoded.text);
    store.setString(consent_keys::kConsentBasis, ConsentGate::basisInForce(world));
    ConsentMode::fromModel(model, settings.adNetworkVendor).write(store);
    return encoded.text;
}

std::string ConsentString::writeAtAccept(host::World& world) { return write(world, panelChoices(world)); }
