#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "region/CountryInfo.h"

/// The 252 default rows in index order: rows 0..250 sorted by code ("AD" first, "ZW" last), row 251 "XX".
std::vector<CountryInfo> defaultCountryTable();

/// Index of the first row whose code equals cc exactly (case-sensitive), or -1.
std::int32_t countryIdIn(const std::vector<CountryInfo>& rows, std::string_view cc);
