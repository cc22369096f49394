/*
 * Translates a page address's query into command-line arguments. `parse` cuts the text at "&" and
 * "=", decodes each half, checks the key against `allowed` and appends an option and its value;
 * the start scene is held back to the end. The first bad setting stops the parse with a message,
 * and `out` may then hold arguments from the settings before it.
 */
#include "app/web/QueryArguments.h"

#include <algorithm>

namespace {

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool decode(std::string_view text, std::string& out) {
    out.clear();
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '+') {
            out += ' ';
        } else if (c == '%') {
            // A "%" too near the end gets -1 for the missing digit, so "%4" fails rather than
            // reading past the text.
            const int high = i + 1 < text.size() ? hexValue(text[i + 1]) : -1;
            const int low = i + 2 < text.size() ? hexValue(text[i + 2]) : -1;
            if (high < 0 || low < 0) return false;
            // "%41" gives 4 * 16 + 1 = 65, the letter A.
            out += static_cast<char>(high * 16 + low);
            i += 2;
        } else {
            out += c;
        }
    }
    return true;
}

}  // namespace

const std::vector<std::string_view>& QueryArguments::allowed() {
    static const std::vector<std::string_view> names{
        "scene", "seconds", "frames", "geo-url", "offline-geo",      "device-region", "language",
        "dpi",   "screen",  "date",   "ads",     "developer-labels", "gl-samples",    "setting",
    };
    return names;
}

bool QueryArguments::parse(std::string_view query, std::vector<std::string>& out, std::string& error) {
    out.clear();
    if (!query.empty() && query.front() == '?') query.remove_prefix(1);
    std::string scene;
    bool sceneGiven = false;
    while (!query.empty()) {
        const std::size_t amp = query.find('&');
        const std::string_view pair = query.substr(0, amp);
        query = amp == std::string_view::npos ? std::string_view{} : query.substr(amp + 1);
        if (pair.empty()) continue;  // "a=1&&b=2", or a trailing "&"
        const std::size_t eq = pair.find('=');
        std::string key;
        std::string value;
        // Splitting comes before decoding, so an escaped "%26" or "%3D" stays inside its key or
        // value. With no "=", `substr(0, npos)` takes the whole pair as the key.
        if (!decode(pair.substr(0, eq), key) || (eq != std::string_view::npos && !decode(pair.substr(eq + 1), value))) {
            error = "the address's setting '" + std::string(pair) + "' has a broken %-escape";
            return false;
        }
        const auto& names = allowed();
        if (std::find(names.begin(), names.end(), key) == names.end()) {
            error = "the address cannot set '" + key + "'; it can set " + [&names] {
                std::string list;
                for (const std::string_view n : names) list += (list.empty() ? "" : ", ") + std::string(n);
                return list;
            }();
            return false;
        }
        // Only a missing "=" is refused here; "dpi=" passes an empty value on.
        if (eq == std::string_view::npos) {
            error = "the address's setting '" + key + "' has no value (" + key + "=VALUE)";
            return false;
        }
        if (key == "scene") {
            // One start scene, and last in the arguments, where the command line takes it.
            scene = value;
            // Kept apart from `scene` because "scene=" gives an empty name that is still passed
            // on; a repeated scene replaces the earlier one.
            sceneGiven = true;
            continue;
        }
        out.push_back("--" + key);
        out.push_back(value);
    }
    if (sceneGiven) {
        // "--" ends the options, so a scene named like one is still a scene.
        out.emplace_back("--");
        out.push_back(scene);
    }
    return true;
}
