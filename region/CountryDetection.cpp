#include "region/CountryDetection.h"

#include <array>
#include <string_view>

#include <nlohmann/json.hpp>

#include "consent/ConsentKeys.h"
#include "consent/tcf/TcfKeys.h"
#include "platform/core/World.h"
#include "platform/http/HttpClient.h"
#include "platform/http/HttpRequest.h"
#include "platform/log/Log.h"
#include "platform/prefs/PreferencesStore.h"
#include "platform/resources/Resources.h"
#include "platform/text/Ascii.h"
#include "region/GeoAnswer.h"
#include "region/RegionKeys.h"
#include "region/ScreenCtrl.h"

namespace {

constexpr float kPollSeconds = 0.2f;
constexpr float kGiveUpSeconds = 8.0f;
constexpr std::string_view kUndetermined = "XX";

/// Countries whose players see the consent panel: the 70 codes the game was designed with, plus
/// the EEA members and EU territories it left out (Norway, Iceland, Liechtenstein, Aland and
/// French Guiana), where the same rules apply.
constexpr std::array<std::string_view, 75> kConsentRegion{
    "AG", "AI", "AT", "AW", "AX", "BB", "BE", "BG", "BL", "BM", "BQ", "BR", "BS", "CH", "CW", "CY", "CZ", "DE", "DK",
    "EE", "ES", "FI", "FK", "FR", "GB", "GD", "GF", "GG", "GI", "GL", "GP", "GR", "GS", "GY", "HR", "HU", "IE", "IM",
    "IO", "IS", "IT", "JE", "KN", "KY", "LC", "LI", "LT", "LU", "LV", "MF", "MQ", "MS", "MT", "NC", "NL", "NO", "PF",
    "PL", "PM", "PN", "PT", "RE", "RO", "SB", "SE", "SH", "SI", "SK", "SX", "TC", "TF", "VC", "VG", "WF", "YT"};

/// Codes end up in resource paths; anything but two letters could name another file.
bool isFlagCode(std::string_view cc) {
    return cc.size() == 2 && host::isAsciiLetter(cc[0]) && host::isAsciiLetter(cc[1]);
}

const std::string kUnknown = "Unknown";

}  // namespace

bool isConsentRegionCode(std::string_view code) {
    for (std::string_view c : kConsentRegion) {
        if (c == code) return true;
    }
    return false;
}

void CountryDetection::describe(host::TypeBuilder<CountryDetection>& t) {
    t.field("countryData", &CountryDetection::countryData)
        .field("geonamesUsername", &CountryDetection::geonamesUsername)
        .field("autoStart", &CountryDetection::autoStart)
        .field("saveCountryCode", &CountryDetection::saveCountryCode)
        .field("geoLocationUrl", &CountryDetection::geoLocationUrl)
        .field("geoAnswerReader", &CountryDetection::geoAnswerReader)
        .field("geoCountryCodeKey", &CountryDetection::geoCountryCodeKey)
        .field("geoLatitudeKey", &CountryDetection::geoLatitudeKey)
        .field("geoLongitudeKey", &CountryDetection::geoLongitudeKey)
        .field("geoApiKey", &CountryDetection::geoApiKey)
        .field("geoApiKeyName", &CountryDetection::geoApiKeyName)
        .field("geoApiKeyIn", &CountryDetection::geoApiKeyIn)
        .field("undeterminedCountry", &CountryDetection::undeterminedCountry)
        .field("countryCode", &CountryDetection::countryCode)
        .field("countryName", &CountryDetection::countryName)
        .field("continentName", &CountryDetection::continentName)
        .field("lng", &CountryDetection::lng)
        .field("lat", &CountryDetection::lat)
        .field("flagPath", &CountryDetection::flagPath)
        .field("flagDimensions", &CountryDetection::flagDimensions)
        .field("flagTexture", &CountryDetection::flagTexture)
        .field("statusMessage", &CountryDetection::statusMessage)
        .field("done", &CountryDetection::done)
        .field("success", &CountryDetection::success)
        .field("GDPRPanel", &CountryDetection::GDPRPanel)
        .operation("LocateNow", &CountryDetection::LocateNow)
        .operation("Locate", host::ArgKind::String, [](CountryDetection& d, const host::OpArg& arg) {
            d.startTask(d.Locate(std::get<std::string>(arg)));
        });
}

void CountryDetection::awake() {
    if (!countryData) countryData = gameObject().getComponent<CountryData>();
    if (autoStart) startTask(Locate());
}

void CountryDetection::LocateNow() { startTask(Locate(std::string(), true)); }

host::Task CountryDetection::Locate() { co_await Locate(std::string(), true); }

host::Task CountryDetection::Locate(std::string useCountryCode) { co_await Locate(std::move(useCountryCode), false); }

host::Task CountryDetection::Locate(std::string useCountryCode, bool loadSavedData) {
    log().info("Locate: " + (countryCode.empty() ? std::string("Current Location") : countryCode) + ", " +
               (loadSavedData ? "allowed to load saved location" : "ignoring saved data"));

    countryCode = useCountryCode;
    continentName.clear();
    countryName.clear();
    flagTexture.reset();
    statusMessage.clear();
    done = false;
    success = false;

    if (!useCountryCode.empty()) {
        if (countryCode == "UK") countryCode = "GB";
        warnIfNotInTable(countryCode, "given code");
        const std::int32_t id = countryId(countryCode);
        if (id >= 0) {
            const CountryInfo& row = countryData->countryInfo[static_cast<std::size_t>(id)];
            lng = row.lng;
            lat = row.lat;
        }
    }

    // A stored code overrides a given one as it is, without the undetermined check below.
    const bool storedOverridesGiven = loadSavedData && LoadSavedCountryCode() && !useCountryCode.empty();
    // The device's region is a second source for this run only; the next start asks the network again.
    bool fromDevice = false;
    if (!storedOverridesGiven) {
        if (undetermined(countryCode)) {
            co_await GetCountryCodeViaIP();
            if (undetermined(countryCode)) fromDevice = UseDeviceRegion();
        }
        if (undetermined(countryCode)) {
            statusMessage = "Could not determine Location";
            countryCode = kUndetermined;
        }
    }

    success = LoadData(countryCode);
    done = true;
    log().info("CountryDetection.Locate: " + std::string(success ? "Located!" : "Could not locate.") + " - " +
               countryCode + ", " + countryName + ", " + continentName);
    if (success && saveCountryCode && !fromDevice) prefs().setString(region_keys::kCountryCode, countryCode);
    CheckGDPRCountryCode();
}

bool CountryDetection::LoadSavedCountryCode() {
    if (!saveCountryCode || !prefs().hasKey(region_keys::kCountryCode)) return false;
    countryCode = prefs().getString(region_keys::kCountryCode);
    warnIfNotInTable(countryCode, "stored code");
    return true;
}

bool CountryDetection::LoadData(const std::string& useCountryCode) {
    // A code the table lacks would otherwise be stored and skip the consent panel on every start.
    const std::string code = undetermined(useCountryCode) ? std::string(kUndetermined) : useCountryCode;
    countryCode = code;
    const std::int32_t id = countryId(code);
    const CountryData* rows = table();
    continentName = rows != nullptr ? rows->GetContinentName(id) : kUnknown;
    countryName = rows != nullptr ? rows->GetCountryName(id) : kUnknown;
    // Where the device names no language the game has, the player reads the country's.
    if (rows != nullptr && id >= 0 && static_cast<std::size_t>(id) < rows->countryInfo.size())
        world().localization().setCountryLanguages(rows->countryInfo[static_cast<std::size_t>(id)].languages);
    else
        world().localization().setCountryLanguages({});

    // Without the scaling service there is no density folder, so no flag at all.
    if (ScreenCtrl::instance(world()) != nullptr) {
        flagTexture = LoadFlag(code);
        if (!flagTexture) flagTexture = LoadFlag(std::string(kUndetermined));
    } else {
        flagTexture.reset();
    }
    return !continentName.empty() && !countryName.empty() && !countryCode.empty() && countryCode != kUndetermined;
}

GeoEndpoint CountryDetection::geoEndpoint() const {
    GeoEndpoint endpoint;
    endpoint.url = geoLocationUrl;
    endpoint.reader = geoAnswerReader;
    endpoint.keys = {geoCountryCodeKey, geoLatitudeKey, geoLongitudeKey};
    endpoint.apiKey = geoApiKey;
    endpoint.apiKeyName = geoApiKeyName;
    endpoint.apiKeyIn = geoApiKeyIn;
    return endpoint;
}

host::Task CountryDetection::GetCountryCodeViaIP() {
    GeoEndpoint endpoint = geoEndpoint();
    if (const std::string problem = endpoint.problem(); !problem.empty()) {
        log().warning("CountryDetection: " + problem + "; the answer is read by offsets and no key is sent");
        endpoint.reader = "offsets";
        endpoint.apiKey.clear();
    }
    // The request's only deadline is the game-time window below; dropping the request ends it.
    const std::unique_ptr<host::HttpRequest> request = world().http().get(endpoint.requestUrl(), endpoint.headers());
    const float startTime = time().time();
    while (!request->isDone() && !request->hasError()) {
        // Checked only at the polls, so the give-up comes at the first poll past the limit.
        if (time().time() - startTime > kGiveUpSeconds) break;
        co_await host::WaitForSeconds{kPollSeconds};
    }
    if (request->hasError()) log().info(request->error());
    if (!request->isDone() || request->hasError() || request->text().empty()) {
        countryCode = kUndetermined;
        co_return;
    }

    const GeoAnswer answer = endpoint.read(request->text());
    if (answer.countryCode) {
        countryCode = *answer.countryCode;
        log().info("CountryCode from IP: " + countryCode);
        warnIfNotInTable(countryCode, "IP answer's code");
    } else {
        // Taking whatever sits there would store garbage for good and never ask again.
        countryCode = kUndetermined;
        log().warning("CountryDetection: the IP answer carries no two-letter country code");
    }
    lng = answer.longitude.value_or(0.0f);
    lat = answer.latitude.value_or(0.0f);
}

bool CountryDetection::UseDeviceRegion() {
    const std::string code = world().deviceRegion().countryCode();
    warnIfNotInTable(code, "device region");
    if (undetermined(code)) return false;
    countryCode = code;
    log().info("CountryCode from device region: " + countryCode);
    const std::int32_t id = countryId(code);
    lng = countryData->countryInfo[static_cast<std::size_t>(id)].lng;
    lat = countryData->countryInfo[static_cast<std::size_t>(id)].lat;
    return true;
}

bool CountryDetection::undetermined(const std::string& code) {
    return code.empty() || code == kUndetermined || countryId(code) < 0;
}

void CountryDetection::warnIfNotInTable(const std::string& code, std::string_view source) {
    if (code.empty() || code == kUndetermined || !countryData || countryId(code) >= 0) return;
    // A stored value can be anything: a long one is cut, so that the line stays a line.
    constexpr std::size_t kShown = 16;
    const std::string shown =
        code.size() <= kShown ? code : code.substr(0, kShown) + "... (" + std::to_string(code.size()) + " bytes)";
    log().warning("CountryDetection: the " + std::string(source) + " \"" + shown +
                  "\" is not in the country table; the country counts as undetermined");
}

std::string CountryDetection::undeterminedSetting() {
    // A scene that sets the field decides for itself; otherwise the maker's settings file does.
    if (!undeterminedCountry.empty()) return undeterminedCountry;
    const auto text = resources().loadText("settings/region", ".json");
    if (!text) return "outside";
    const nlohmann::json doc = nlohmann::json::parse(*text, nullptr, false);
    if (doc.is_object() && doc.contains("undeterminedCountry") && doc["undeterminedCountry"].is_string())
        return doc["undeterminedCountry"].get<std::string>();
    log().warning("CountryDetection: settings/region.json has no text undeterminedCountry; \"outside\" holds");
    return "outside";
}

bool CountryDetection::undeterminedMeansConsent() {
    const std::string setting = undeterminedSetting();
    if (setting == "outside") return false;
    if (setting != "consent") {
        log().warning("CountryDetection: undeterminedCountry is \"" + setting +
                      "\", neither \"outside\" nor \"consent\"; the consent panel is shown");
    }
    return true;
}

void CountryDetection::CheckGDPRCountryCode() {
    const bool consent =
        isConsentRegionCode(countryCode) || (countryCode == kUndetermined && undeterminedMeansConsent());
    // The framework's key for ad SDKs; the consent string itself is written at the accept. An
    // undetermined country says nothing of where the player is, which the framework says by the
    // key's absence (0 would claim the rules do not apply); a consent string on record keeps the
    // key it was written under.
    if (countryCode != kUndetermined) {
        prefs().setInt(tcf::TcfKeys::kGdprApplies, consent ? 1 : 0);
    } else if (!prefs().hasKey(tcf::TcfKeys::kTcString)) {
        prefs().deleteKey(tcf::TcfKeys::kGdprApplies);
    }
    if (consent) {
        if (GDPRPanel) {
            GDPRPanel->setActive(true);
        } else {
            log().warning("CountryDetection: no GDPRPanel is set, so the consent panel cannot be shown");
        }
        return;
    }
    // A refusal on record is the player's own (given on the panel, or later through the privacy
    // choices): neither a failed lookup nor the outside-region default turns it into consent.
    if (prefs().getInt(consent_keys::kNpa) != 1) prefs().setInt(consent_keys::kNpa, 0);
    world().requestSceneLoad("Menu");
}

std::shared_ptr<const host::Texture2D> CountryDetection::LoadFlag(const std::string& cc) {
    if (!isFlagCode(cc)) return nullptr;
    ScreenCtrl* screen = ScreenCtrl::instance(world());
    if (screen == nullptr) return nullptr;
    return resources().loadTexture(screen->ResourcePath() + flagPath + cc);
}

const CountryData* CountryDetection::table() {
    if (countryData) return countryData.get();
    if (!warnedNoTable_) {
        warnedNoTable_ = true;
        log().warning("CountryDetection: no CountryData is set or on the object; every country is undetermined");
    }
    return nullptr;
}

std::int32_t CountryDetection::countryId(const std::string& cc) {
    const CountryData* rows = table();
    return rows != nullptr ? rows->GetCountryID(cc) : -1;
}
