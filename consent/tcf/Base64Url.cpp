/*
 * Packs bits into text six at a time and unpacks them again. The two directions are not exact
 * inverses: decoding returns the padding as bits too, so a reader of the result must know where
 * its fields end.
 */
#include "consent/tcf/Base64Url.h"

namespace tcf {

namespace {

constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

int valueOf(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '-') return 62;
    if (c == '_') return 63;
    return -1;
}

}  // namespace

std::string Base64Url::encode(const std::vector<bool>& bits) {
    std::vector<bool> padded = bits;
    while (padded.size() % 8 != 0) padded.push_back(false);
    std::string out;
    out.reserve(padded.size() / 6 + 1);
    for (std::size_t i = 0; i < padded.size(); i += 6) {
        unsigned v = 0;
        // Positions past the end count as zero: 8 bits give two characters, the second holding 2
        // real bits and 4 zeros.
        for (std::size_t j = i; j < i + 6; ++j) v = (v << 1) | (j < padded.size() && padded[j] ? 1u : 0u);
        out.push_back(kAlphabet[v]);
    }
    return out;
}

std::optional<std::vector<bool>> Base64Url::decode(std::string_view text) {
    if (text.empty()) return std::nullopt;
    std::vector<bool> bits;
    bits.reserve(text.size() * 6);
    for (char c : text) {
        const int v = valueOf(c);
        // One bad character rejects the whole text.
        if (v < 0) return std::nullopt;
        for (int b = 5; b >= 0; --b) bits.push_back(((v >> b) & 1) != 0);
    }
    return bits;
}

}  // namespace tcf
