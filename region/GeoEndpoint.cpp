/*
 * Turns the geolocation settings into a request and picks the reader for its answer. problem()
 * judges the settings, requestUrl() and headers() place the access key in one of two spots, and
 * shownUrl() mirrors the request address with the key masked. An empty key switches off all key
 * handling.
 */
#include "region/GeoEndpoint.h"

namespace {

bool isUnreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_' || c == '~';
}

std::string percentEncoded(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (const char ch : text) {
        // Unsigned, so bytes above 127 give a table index from 0 to 15 after the shift; '/' (0x2F)
        // becomes "%2F".
        const auto c = static_cast<unsigned char>(ch);
        if (isUnreserved(c)) {
            out += ch;
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 0x0F];
        }
    }
    return out;
}

/// The address with name=value appended to its query, before any fragment.
std::string withQueryParameter(const std::string& url, std::string_view name, std::string_view encodedValue) {
    // Without a fragment, substr takes the whole address. For name "key" and value "abc",
    // "json?a=1#f" becomes "json?a=1&key=abc#f".
    const std::size_t hash = url.find('#');
    std::string out = url.substr(0, hash);
    out += out.find('?') == std::string::npos ? '?' : '&';
    out += percentEncoded(name);
    out += '=';
    out += encodedValue;
    if (hash != std::string::npos) out += url.substr(hash);
    return out;
}

bool isHeaderName(std::string_view name) {
    if (name.empty()) return false;
    for (const char ch : name) {
        const auto c = static_cast<unsigned char>(ch);
        if (!isUnreserved(c) && std::string_view("!#$%&'*+^`|").find(ch) == std::string_view::npos) return false;
    }
    return true;
}

// A line break inside the value would end the header line early.
bool hasLineBreak(std::string_view text) { return text.find_first_of("\r\n") != std::string_view::npos; }

}  // namespace

// Checks run in order and the first failure is reported; the key's settings count only when a key
// is set. No message contains the key.
std::string GeoEndpoint::problem() const {
    if (reader != "offsets" && reader != "json")
        return "the answer reader must be \"offsets\" or \"json\", not \"" + reader + "\"";
    if (apiKey.empty()) return {};
    if (apiKeyIn != "query" && apiKeyIn != "header")
        return "the key goes in \"query\" or \"header\", not \"" + apiKeyIn + "\"";
    if (apiKeyIn == "header" && (!isHeaderName(apiKeyName) || hasLineBreak(apiKey)))
        return "the key's header is not a valid header";
    if (apiKeyIn == "query" && apiKeyName.empty()) return "the key's query parameter has no name";
    return {};
}

std::string GeoEndpoint::requestUrl() const {
    if (apiKey.empty() || apiKeyIn != "query") return url;
    return withQueryParameter(url, apiKeyName, percentEncoded(apiKey));
}

// Uses the same condition as requestUrl(), so the two differ only in the key's value.
std::string GeoEndpoint::shownUrl() const {
    if (apiKey.empty() || apiKeyIn != "query") return url;
    return withQueryParameter(url, apiKeyName, "***");
}

std::vector<std::string> GeoEndpoint::headers() const {
    if (apiKey.empty() || apiKeyIn != "header" || !problem().empty()) return {};
    return {apiKeyName + ": " + apiKey};
}

GeoAnswer GeoEndpoint::read(std::string_view text) const {
    // Every reader name other than "json" uses the offset reader here; problem() is what reports
    // unknown names.
    return reader == "json" ? parseGeoAnswerJson(text, keys) : parseGeoAnswer(text);
}
