#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Ref.h"
#include "platform/core/Task.h"
#include "platform/core/TypeRegistry.h"
#include "platform/math/Math.h"
#include "platform/resources/Texture2D.h"
#include "region/CountryData.h"
#include "region/GeoEndpoint.h"

/// One of the 75 codes whose players see the consent panel (exact, case-sensitive).
bool isConsentRegionCode(std::string_view code);

/// Works out the player's country (a given code, the stored "CountryCode" or an IP-geolocation
/// request), names it from the country table, loads its flag, and routes the player: consent
/// region codes activate the consent panel, every other code writes "NPA" = 0 and loads "Menu".
class CountryDetection : public host::Component {
public:
    /// The country table; when empty at wake-up, the CountryData of the same object.
    host::Ref<CountryData> countryData;
    /// Kept for scenes that set it; nothing reads it.
    std::string geonamesUsername;
    /// Start a locate when waking.
    bool autoStart = false;
    /// Read the stored code and store a successful result under "CountryCode".
    bool saveCountryCode = false;
    /// Plain-HTTP GET that answers, for the caller's address, with JSON carrying string members
    /// whose keys end in "countryCode", "longitude" and "latitude", each followed by a comma, e.g.
    /// {"geo_countryCode":"DE","geo_latitude":"51.3","geo_longitude":"9.5",...}. The game's maker
    /// sets the real address.
    static constexpr const char* kDefaultGeoLocationUrl = "http://geo.example.com/json";
    std::string geoLocationUrl = kDefaultGeoLocationUrl;
    /// How the answer is read: "offsets" (the shape above) or "json" (any JSON object, the members
    /// found under the three keys below; numbers or strings; "a.b" reaches into nested objects).
    std::string geoAnswerReader = "offsets";
    std::string geoCountryCodeKey = "countryCode";
    std::string geoLatitudeKey = "latitude";
    std::string geoLongitudeKey = "longitude";
    /// An access key for the service, "" for none; sent as the query parameter or the header
    /// named geoApiKeyName (geoApiKeyIn "query" or "header"), never logged.
    std::string geoApiKey;
    std::string geoApiKeyName = "key";
    std::string geoApiKeyIn = "query";
    /// What an undetermined country means for the routing: "outside" ("NPA" = 0 and "Menu") or
    /// "consent" (the consent panel, as for a consent-region code); "" takes undeterminedCountry
    /// of the settings file settings/region.json, else "outside".
    std::string undeterminedCountry;

    // Results, overwritten by every locate.
    /// "XX" when no country could be determined, a code the table lacks included.
    std::string countryCode;
    std::string countryName;
    std::string continentName;
    /// Degrees: from the table row of a given code, or from the IP answer.
    float lng = 0.0f;
    float lat = 0.0f;
    /// Resource folder of the flags, between the density prefix and the code.
    std::string flagPath = "flags/";
    /// Size of the flag as a display shows it, in unscaled GUI units.
    host::Vec2 flagDimensions{56.0f, 42.0f};
    /// The flag of the resolved code, else the "XX" flag, else empty.
    std::shared_ptr<const host::Texture2D> flagTexture;
    /// "Could not determine Location" after a locate that found no country, else "".
    std::string statusMessage;
    /// False from the start of a locate until its final stage.
    bool done = false;
    bool success = false;
    /// The consent panel, activated for a consent-region code.
    host::Ref<host::GameObject> GDPRPanel;

    /// Takes the table of the same object if none is set; starts Locate() when autoStart is set.
    void awake() override;

    /// Starts a locate that may use the stored code; returns at once.
    void LocateNow();
    /// A task that runs Locate("", true) and waits for it.
    host::Task Locate();
    /// A task that runs Locate(useCountryCode, false) and waits for it.
    host::Task Locate(std::string useCountryCode);
    /// The locate task: resolves, names, logs, stores and routes. Finishes inside the starting call
    /// when no request is needed.
    host::Task Locate(std::string useCountryCode, bool loadSavedData);
    /// Takes the stored code into countryCode; false (changing nothing) when saving is off or
    /// nothing is stored.
    bool LoadSavedCountryCode();
    /// Fills code, names and flag for a code; true when it counts as located. A code the table
    /// lacks is undetermined: it becomes "XX".
    bool LoadData(const std::string& useCountryCode);
    /// The IP task: one GET, polled every 0.2 s of game time, given up after more than 8 s.
    host::Task GetCountryCodeViaIP();
    /// The request and reading settings of the IP task.
    GeoEndpoint geoEndpoint() const;

    static void describe(host::TypeBuilder<CountryDetection>& t);

private:
    /// Activates the consent panel for a consent-region code (and for "XX" when undetermined means
    /// consent); otherwise "NPA" = 0 and "Menu".
    void CheckGDPRCountryCode();
    bool undeterminedMeansConsent();
    /// The field, else undeterminedCountry of settings/region.json, else "outside".
    std::string undeterminedSetting();
    /// "", "XX" or a code the table lacks.
    bool undetermined(const std::string& code);
    /// Names a code from `source` that the table lacks, once where it enters a locate.
    void warnIfNotInTable(const std::string& code, std::string_view source);
    /// The device's own region when it names a code of the table, logged; else false.
    bool UseDeviceRegion();
    /// The flag image for a code under the density prefix, or empty.
    std::shared_ptr<const host::Texture2D> LoadFlag(const std::string& cc);

    /// The table, or nullptr (with one warning in the component's life) when there is none.
    const CountryData* table();
    std::int32_t countryId(const std::string& cc);

    bool warnedNoTable_ = false;
};
