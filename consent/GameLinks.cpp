/*
 * Reads the game's link addresses from JSON on top of a full set of placeholders. load() fetches
 * the text, and parse() looks up each member in a table and checks its address, so a file may name
 * just some of them. One bad member rejects the whole file.
 */
#include "consent/GameLinks.h"

#include <nlohmann/json.hpp>

#include "consent/DefaultAddresses.h"
#include "platform/log/Log.h"
#include "platform/resources/Resources.h"

namespace {

// Ties a JSON key to the field it fills. A new address needs a row in the table below and a value
// in defaults().
struct Entry {
    const char* key;
    std::string GameLinks::*address;
};

constexpr Entry kEntries[] = {
    {"privacyPolicy", &GameLinks::privacyPolicy},       {"terms", &GameLinks::terms},
    {"adNetworkPrivacy", &GameLinks::adNetworkPrivacy}, {"engineVendorPrivacy", &GameLinks::engineVendorPrivacy},
    {"tovelWorldStore", &GameLinks::tovelWorldStore},   {"brundaStore", &GameLinks::brundaStore},
    {"morvenStore", &GameLinks::morvenStore},           {"tovelHouseStore", &GameLinks::tovelHouseStore},
};

/// A complete web address: http(s), a host, no blanks or control characters.
bool isWebAddress(const std::string& s) {
    std::size_t rest = 0;
    if (s.rfind("https://", 0) == 0) {
        rest = 8;
    } else if (s.rfind("http://", 0) == 0) {
        rest = 7;
    } else {
        return false;
    }
    if (s.size() == rest || s[rest] == '/') return false;
    for (char c : s) {
        // Without the cast, bytes from 0x80 up would be negative where char is signed and count as
        // control characters.
        if (static_cast<unsigned char>(c) <= 0x20u || c == 0x7F) return false;
    }
    return true;
}

}  // namespace

GameLinks GameLinks::defaults() {
    namespace d = default_addresses;
    // Values go to the fields by position. All are strings, so the compiler would not notice two
    // of them swapped.
    return GameLinks{d::kPrivacyPolicy,   d::kTerms,       d::kAdNetworkPrivacy, d::kEngineVendorPrivacy,
                     d::kTovelWorldStore, d::kBrundaStore, d::kMorvenStore,      d::kTovelHouseStore};
}

bool GameLinks::parse(std::string_view json, GameLinks& out, std::string& error) {
    out = defaults();
    const nlohmann::json j = nlohmann::json::parse(json, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        error = "not a JSON object";
        return false;
    }
    for (const auto& [key, value] : j.items()) {
        const Entry* entry = nullptr;
        for (const Entry& e : kEntries) {
            if (key == e.key) entry = &e;
        }
        if (entry == nullptr) {
            error = "unknown address '" + key + "'";
            return false;
        }
        if (!value.is_string() || !isWebAddress(value.get<std::string>())) {
            error = "'" + key + "' is not an http:// or https:// address";
            return false;
        }
        // Writes straight into the result, so after a later failure it may hold some of the file's
        // addresses; load() therefore returns fresh defaults.
        out.*(entry->address) = value.get<std::string>();
    }
    return true;
}

GameLinks GameLinks::load(host::Resources& resources, host::Log& log) {
    const auto text = resources.loadText(kResource, ".json");
    if (!text) {
        log.warning("GameLinks: no " + std::string(kResource) +
                    ".json in the resources; the links open placeholder pages");
        return defaults();
    }
    GameLinks links;
    std::string error;
    if (!parse(*text, links, error)) {
        log.warning("GameLinks: " + std::string(kResource) + ".json: " + error + "; the links open placeholder pages");
        return defaults();
    }
    return links;
}
