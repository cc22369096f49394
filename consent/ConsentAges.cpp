/*
 * Reads the table of consent ages from JSON and answers lookups by country code. load fetches the
 * text and passes it to parse, which accepts or rejects it as a whole; for a missing or rejected
 * file load returns an empty table, so ageFor gives 16 for every code.
 */
#include "consent/ConsentAges.h"

#include <nlohmann/json.hpp>

#include "platform/log/Log.h"
#include "platform/resources/Resources.h"

namespace {

bool validAge(const nlohmann::json& v) {
    // Only JSON integers pass, so 16.0 and "16" fail. Reading 64 bits keeps a huge number from
    // being cut down into the range before the test.
    return v.is_number_integer() && v.get<std::int64_t>() >= ConsentAges::kYoungest &&
           v.get<std::int64_t>() <= ConsentAges::kDefaultAge;
}

}  // namespace

std::optional<ConsentAges> ConsentAges::parse(std::string_view json, std::string& error) {
    // With false as the last argument, bad JSON gives a discarded value instead of an exception.
    const nlohmann::json doc = nlohmann::json::parse(json, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        error = "not a JSON object";
        return std::nullopt;
    }
    ConsentAges table;
    for (const auto& [key, value] : doc.items()) {
        if (key == "about") continue;
        if (key == "defaultAge") {
            if (!validAge(value)) {
                error = "defaultAge must be a whole number from 13 to 16";
                return std::nullopt;
            }
            table.defaultAge_ = value.get<int>();
            continue;
        }
        const bool code = key.size() == 2 && key[0] >= 'A' && key[0] <= 'Z' && key[1] >= 'A' && key[1] <= 'Z';
        if (!code) {
            error = "unknown member " + key + " (countries are two upper-case letters)";
            // One bad entry drops the whole table, the good entries and defaultAge included.
            return std::nullopt;
        }
        // The source is required: a value nobody can check is no better than the default.
        if (!value.is_object() || !value.contains("age") || !validAge(value["age"]) || !value.contains("source") ||
            !value["source"].is_string() || value["source"].get<std::string>().empty()) {
            error = key + " must be {\"age\": 13 to 16, \"source\": \"...\"}";
            return std::nullopt;
        }
        table.ages_[key] = value["age"].get<int>();
    }
    return table;
}

ConsentAges ConsentAges::load(host::Resources& resources, host::Log& log) {
    const std::string file = std::string(kResource) + ".json";
    const auto text = resources.loadText(kResource, ".json");
    // The warning is left out when no resource root is set; the table returned is the same.
    if (!text) {
        if (!resources.root().empty())
            log.warning("ConsentAges: no " + file + " in the resources; every country counts at 16");
        return {};
    }
    std::string error;
    auto table = parse(*text, error);
    if (!table) {
        log.warning("ConsentAges: " + file + ": " + error + "; every country counts at 16");
        return {};
    }
    return *table;
}

int ConsentAges::ageFor(std::string_view countryCode) const {
    const auto it = ages_.find(countryCode);
    // With defaultAge 15, a code without an entry gives 15.
    return it != ages_.end() ? it->second : defaultAge_;
}
