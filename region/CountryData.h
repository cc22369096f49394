#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/core/Component.h"
#include "platform/core/TypeRegistry.h"
#include "region/CountryInfo.h"

/// A table row in a scene: {"countryCode": "DE", "countryName": "Germany", "continentName":
/// "Europe", "lng": 9, "lat": 51, "languages": ["de"]}; members left out keep their initial values.
template <>
struct host::FieldCodec<CountryInfo> {
    static bool read(const nlohmann::json& j, CountryInfo& out, host::LoadContext& ctx, std::string& error);
};

/// The country reference table: rows by index, looked up by two-letter code.
class CountryData : public host::Component {
public:
    /// The rows; the index of a row is its identifier. Starts with the default 252 rows.
    std::vector<CountryInfo> countryInfo;

    CountryData();

    /// Index of the first row whose code equals cc exactly, or -1.
    std::int32_t GetCountryID(std::string_view cc) const;
    /// "Unknown" for an index outside the table.
    const std::string& GetCountryName(std::int32_t id) const;
    /// "Unknown" for an index outside the table.
    const std::string& GetContinentName(std::int32_t id) const;
    const std::string& GetCountryName(std::string_view cc) const { return GetCountryName(GetCountryID(cc)); }
    const std::string& GetContinentName(std::string_view cc) const { return GetContinentName(GetCountryID(cc)); }

    static void describe(host::TypeBuilder<CountryData>& t) { t.field("countryInfo", &CountryData::countryInfo); }

private:
    const CountryInfo* row(std::int32_t id) const;
};
