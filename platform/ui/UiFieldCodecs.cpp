/*
 * Reads colours and text alignments from scene JSON. A colour is gathered in a local array and
 * copied to the output only once all of its channels have passed, so a failed read leaves the
 * output as it was and puts a message in the error string.
 */
#include "platform/ui/UiFieldCodecs.h"

#include <cmath>

#include <nlohmann/json.hpp>

namespace host {

namespace {

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool readHex(const std::string& s, Color& out) {
    if ((s.size() != 7 && s.size() != 9) || s[0] != '#') return false;
    float v[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    for (std::size_t i = 1, k = 0; i < s.size(); i += 2, ++k) {
        const int hi = hexDigit(s[i]);
        const int lo = hexDigit(s[i + 1]);
        if (hi < 0 || lo < 0) return false;
        // In "#ff8000" the pair "80" is 8 * 16 + 0 = 128, and 128 / 255 is about 0.502; with no
        // fourth pair, alpha keeps its 1.
        v[k] = static_cast<float>(hi * 16 + lo) / 255.0f;
    }
    out = Color(v[0], v[1], v[2], v[3]);
    return true;
}

}  // namespace

bool FieldCodec<Color>::read(const nlohmann::json& j, Color& out, LoadContext&, std::string& error) {
    if (j.is_string()) {
        if (readHex(j.get<std::string>(), out)) return true;
        error = "expected a colour \"#rrggbb\" or \"#rrggbbaa\"";
        return false;
    }
    if (!j.is_array() || (j.size() != 3 && j.size() != 4)) {
        error = "expected a colour [r, g, b] or [r, g, b, a] from 0 to 1";
        return false;
    }
    float v[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    for (std::size_t i = 0; i < j.size(); ++i) {
        if (!j[i].is_number()) {
            error = "expected a colour [r, g, b] or [r, g, b, a] from 0 to 1";
            return false;
        }
        const double d = j[i].get<double>();
        // NaN compares false with both bounds, so the finite test is what rejects it.
        if (!std::isfinite(d) || d < 0.0 || d > 1.0) {
            error = "colour channels go from 0 to 1";
            return false;
        }
        v[i] = static_cast<float>(d);
    }
    out = Color(v[0], v[1], v[2], v[3]);
    return true;
}

bool FieldCodec<TextAnchor>::read(const nlohmann::json& j, TextAnchor& out, LoadContext&, std::string& error) {
    if (j.is_string()) {
        if (auto anchor = textAnchorFromName(j.get<std::string>())) {
            out = *anchor;
            return true;
        }
    }
    // Reached by a value that is not a string as well as by an unknown name.
    error = "expected an alignment such as \"MiddleCenter\" or \"UpperLeft\"";
    return false;
}

}  // namespace host
