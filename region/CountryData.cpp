/*
 * Reads country rows from JSON and answers lookups in the table that holds them. A code is first
 * turned into a row index, and the name getters take that index through one bounds check, so a
 * failed code search and a bad index both end in the same fallback text.
 */
#include "region/CountryData.h"

#include <nlohmann/json.hpp>

#include "region/CountryTable.h"

namespace {

// The getters return this by reference, so it has to outlive the call.
const std::string kUnknown = "Unknown";

bool readString(const nlohmann::json& j, const char* key, std::string& out, std::string& error) {
    const auto it = j.find(key);
    // A missing member counts as success and leaves the target at its initial value; only a wrong
    // type fails.
    if (it == j.end()) return true;
    if (!it->is_string()) {
        error = std::string("expected a string under \"") + key + "\"";
        return false;
    }
    out = it->get<std::string>();
    return true;
}

}  // namespace

bool host::FieldCodec<CountryInfo>::read(const nlohmann::json& j, CountryInfo& out, host::LoadContext& ctx,
                                         std::string& error) {
    if (!j.is_object()) {
        error = "expected a country row object";
        return false;
    }
    // A member not listed here fails the whole row, so a new field of the row must be added here
    // as well as read below.
    static const char* const known[] = {"countryCode", "countryName", "continentName", "lng", "lat", "languages"};
    for (const auto& item : j.items()) {
        bool isKnown = false;
        for (const char* k : known) isKnown = isKnown || item.key() == k;
        if (!isKnown) {
            error = "unknown member \"" + item.key() + "\" in a country row";
            return false;
        }
    }
    // Filled apart and moved out at the end, so a failure halfway leaves the caller's row
    // untouched.
    CountryInfo row;
    if (!readString(j, "countryCode", row.countryCode, error) ||
        !readString(j, "countryName", row.countryName, error) ||
        !readString(j, "continentName", row.continentName, error)) {
        return false;
    }
    for (const auto& [key, target] : {std::pair<const char*, float*>{"lng", &row.lng}, {"lat", &row.lat}}) {
        const auto it = j.find(key);
        if (it == j.end()) continue;
        if (!FieldCodec<float>::read(*it, *target, ctx, error)) {
            // Puts the member's name before the codec's own message, which is passed up in the
            // same string.
            error = std::string(key) + ": " + error;
            return false;
        }
    }
    if (const auto it = j.find("languages"); it != j.end()) {
        if (!FieldCodec<std::vector<std::string>>::read(*it, row.languages, ctx, error)) {
            error = "languages: " + error;
            return false;
        }
    }
    out = std::move(row);
    return true;
}

CountryData::CountryData() : countryInfo(defaultCountryTable()) {}

std::int32_t CountryData::GetCountryID(std::string_view cc) const { return countryIdIn(countryInfo, cc); }

const CountryInfo* CountryData::row(std::int32_t id) const {
    // The -1 that GetCountryID gives for an unmatched code lands here; with 252 rows, 0 to 251 are
    // valid.
    if (id < 0 || static_cast<std::size_t>(id) >= countryInfo.size()) return nullptr;
    // Points into the vector, so it holds only until the rows are resized or replaced.
    return &countryInfo[static_cast<std::size_t>(id)];
}

const std::string& CountryData::GetCountryName(std::int32_t id) const {
    const CountryInfo* r = row(id);
    return r != nullptr ? r->countryName : kUnknown;
}

const std::string& CountryData::GetContinentName(std::int32_t id) const {
    const CountryInfo* r = row(id);
    return r != nullptr ? r->continentName : kUnknown;
}
