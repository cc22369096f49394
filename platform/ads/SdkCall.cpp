/*
 * Renders call records as JSON whose keys keep the order they are written in. A record gets its
 * shared fields first and then those of its kind, with configurations and requests handled by
 * their own overloads. The one-line text is a dump of the same object, so the two forms cannot
 * drift apart.
 */
#include "platform/ads/SdkCall.h"

#include "platform/text/Numbers.h"

#include <cstdlib>

#include <nlohmann/json.hpp>

namespace host::ads {

namespace {

// Through the shortest decimal text, so 0.1f appears as 0.1 rather than 0.10000000149011612.
double plainNumber(float v) { return std::strtod(formatPlain(v).c_str(), nullptr); }

}  // namespace

std::string_view toString(SdkCallKind kind) {
    switch (kind) {
        case SdkCallKind::SetiOSAppPauseOnBackground: return "setiOSAppPauseOnBackground";
        case SdkCallKind::Initialize: return "initialize";
        case SdkCallKind::SetRequestConfiguration: return "setRequestConfiguration";
        case SdkCallKind::CreateBanner: return "createBanner";
        case SdkCallKind::CreateInterstitial: return "createInterstitial";
        case SdkCallKind::LoadAd: return "loadAd";
        case SdkCallKind::IsLoaded: return "isLoaded";
        case SdkCallKind::Show: return "show";
        case SdkCallKind::Destroy: return "destroy";
        case SdkCallKind::DestroyAgain: return "destroyAgain";
    }
    return "?";
}

// Tests whether each optional is set, not what it holds: a tag set to false is written as false,
// while an unset one gets no key. Starting from an object makes an empty configuration {} rather
// than null.
nlohmann::ordered_json toJson(const RequestConfiguration& configuration) {
    auto out = nlohmann::ordered_json::object();
    if (configuration.maxAdContentRating) {
        out["maxAdContentRating"] = std::string(toString(*configuration.maxAdContentRating));
    }
    if (configuration.tagForChildDirectedTreatment) {
        out["tagForChildDirectedTreatment"] = *configuration.tagForChildDirectedTreatment;
    }
    if (configuration.tagForUnderAgeOfConsent) {
        out["tagForUnderAgeOfConsent"] = *configuration.tagForUnderAgeOfConsent;
    }
    return out;
}

nlohmann::ordered_json toJson(const AdRequest& request) {
    // Starts as an array, so a request without extras gives [] and not null.
    auto extras = nlohmann::ordered_json::array();
    // Pairs rather than an object: a JSON object would sort the keys and fold repeats.
    for (const auto& [key, value] : request.extras) extras.push_back(nlohmann::ordered_json::array({key, value}));
    nlohmann::ordered_json out{{"keywords", request.keywords}, {"extras", std::move(extras)}};
    if (!request.consentSignals.empty()) {
        auto signals = nlohmann::ordered_json::object();
        // Assigned by name, so a repeated signal folds into one entry: ad_storage given as
        // "denied" and then "granted" comes out once, as "granted".
        for (const auto& [name, value] : request.consentSignals) signals[name] = value;
        out["consentMode"] = std::move(signals);
    }
    return out;
}

nlohmann::ordered_json toJson(const SdkCall& call) {
    nlohmann::ordered_json out;
    out["call"] = std::string(toString(call.kind));
    if (call.adId != 0) out["ad"] = call.adId;
    if (call.format) out["format"] = std::string(toString(*call.format));
    out["time"] = plainNumber(call.time);
    switch (call.kind) {
        case SdkCallKind::SetiOSAppPauseOnBackground: out["pause"] = call.flag; break;
        case SdkCallKind::Initialize: out["appId"] = call.appId; break;
        case SdkCallKind::SetRequestConfiguration: out["configuration"] = toJson(call.configuration); break;
        case SdkCallKind::CreateBanner:
            out["adUnitId"] = call.adUnitId;
            out["size"] = std::string(toString(call.size));
            out["position"] = std::string(toString(call.position));
            break;
        case SdkCallKind::CreateInterstitial: out["adUnitId"] = call.adUnitId; break;
        case SdkCallKind::LoadAd:
            // Merges the request's keys into the top level of the record instead of nesting them.
            out.update(toJson(call.request));
            if (call.readConsent) {
                // An absent value is written as null here, while a load without a readable store
                // has neither key, so a reader can tell the two cases apart.
                out["tcString"] = call.tcString ? nlohmann::ordered_json(*call.tcString) : nlohmann::ordered_json();
                out["gdprApplies"] =
                    call.gdprApplies ? nlohmann::ordered_json(*call.gdprApplies) : nlohmann::ordered_json();
            }
            break;
        case SdkCallKind::IsLoaded: out["answer"] = call.flag; break;
        case SdkCallKind::Show:
        case SdkCallKind::Destroy:
        case SdkCallKind::DestroyAgain: break;
    }
    if (call.ignored) out["ignored"] = true;
    return out;
}

std::string toString(const SdkCall& call) { return toJson(call).dump(); }

}  // namespace host::ads
