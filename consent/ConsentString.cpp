#include "consent/ConsentString.h"

#include <filesystem>

#include "consent/ConsentKeys.h"
#include "consent/tcf/TcString.h"
#include "consent/tcf/TcfKeys.h"
#include "platform/core/World.h"
#include "platform/log/Log.h"
#include "platform/prefs/PreferencesStore.h"
#include "platform/resources/Resources.h"

tcf::TcModel ConsentString::modelFor(const tcf::TcfSettings& s, const host::PreferencesStore& store,
                                     std::int64_t created, std::int64_t now) {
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
    const bool refused = store.getInt(ConsentKeys::kNpa) == 1;
    const tcf::TcfSettings::Grant& grant = refused ? s.personalisedAdsRefused : s.personalisedAdsAllowed;
    m.purposeConsents = grant.purposes;
    if (store.getInt(ConsentKeys::kAge16) != 1) {
        for (int p : s.withheldUnder16) m.purposeConsents.erase(p);
    }
    m.vendorConsents = grant.vendors;
    m.hasDisclosedVendors = true;
    m.disclosedVendors = s.disclosedVendors;
    return m;
}

tcf::TcfSettings ConsentString::loadSettings(host::Resources& resources, host::Log& log) {
    const std::string file = std::string(kSettingsResource) + ".json";
    const auto text = resources.loadText(kSettingsResource, ".json");
    if (!text) {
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

std::string ConsentString::writeAtAccept(host::World& world) {
    host::PreferencesStore& store = world.prefs();
    if (store.hasKey(tcf::TcfKeys::kGdprApplies) && store.getInt(tcf::TcfKeys::kGdprApplies) == 0) return {};

    const tcf::TcfSettings settings = loadSettings(world.resources(), world.log());
    const std::int64_t ms = world.clock().epochMilliseconds();
    // Floor division: a time before the epoch stays negative, and the encoder refuses it.
    const std::int64_t now = ms >= 0 ? ms / 100 : -((-ms + 99) / 100);
    std::int64_t created = now;
    if (const std::string stored = store.getString(tcf::TcfKeys::kTcString); !stored.empty()) {
        const auto previous = tcf::TcString::decode(stored);
        if (previous.error.empty() && previous.model.created <= now) created = previous.model.created;
    }
    const tcf::TcModel model = modelFor(settings, store, created, now);
    const auto encoded = tcf::TcString::encode(model);
    if (!encoded.error.empty()) {
        // A stale string would still speak for the old choices: better none at all.
        world.log().warning("Consent string not written: " + encoded.error);
        tcf::TcfKeys::clear(store);
        return {};
    }
    tcf::TcfKeys::write(store, model, encoded.text);
    return encoded.text;
}
