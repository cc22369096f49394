/*
 * Walks UTF-8 text one code point or malformed stretch at a time, and builds validation, repair,
 * counting, trimming and message text on that walk. The functions that read text step by the
 * length decode returns, so they agree on where each stretch ends. That length is at least 1 even
 * for malformed input, which is what makes their loops finish. Encoding goes the other way,
 * through append, which sanitized also uses to write its replacement characters.
 */
#include "platform/text/Utf8.h"

namespace host::utf8 {

namespace {

bool isContinuation(unsigned char c) { return (c & 0xC0u) == 0x80u; }

}  // namespace

// Reads the lead byte without a bounds check, so pos must lie inside the text. For E2 82 AC the
// lead leaves 2, then 82 makes it 0x82 and AC makes it 0x20AC, with length 3.
Decoded decode(std::string_view text, std::size_t pos) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(pos);
    if (lead < 0x80u) return {lead, 1, true};

    // The well-formed byte sequences: the lead fixes the length and the range of the second
    // byte, which rules out overlong forms, surrogates and values above U+10FFFF.
    std::size_t need = 0;
    // Only the second byte uses these bounds; later ones take the full continuation range. With ED
    // A0 80, high is 9F, so A0 is refused and the stretch is just ED.
    unsigned char low = 0x80u, high = 0xBFu;
    char32_t cp = 0;
    if (lead >= 0xC2u && lead <= 0xDFu) {
        need = 1;
        cp = lead & 0x1Fu;
    } else if (lead >= 0xE0u && lead <= 0xEFu) {
        need = 2;
        cp = lead & 0x0Fu;
        if (lead == 0xE0u) low = 0xA0u;
        if (lead == 0xEDu) high = 0x9Fu;
    } else if (lead >= 0xF0u && lead <= 0xF4u) {
        need = 3;
        cp = lead & 0x07u;
        if (lead == 0xF0u) low = 0x90u;
        if (lead == 0xF4u) high = 0x8Fu;
    } else {
        return {kReplacement, 1, false};  // continuation byte, C0, C1 or F5..FF
    }
    std::size_t length = 1;
    for (std::size_t k = 0; k < need; ++k) {
        const std::size_t i = pos + length;
        if (i >= text.size()) return {kReplacement, length, false};
        const unsigned char c = byte(i);
        const bool inRange = k == 0 ? (c >= low && c <= high) : isContinuation(c);
        // The refused byte is not counted in length, so the next step starts on it: in E2 41 the
        // letter A survives.
        if (!inRange) return {kReplacement, length, false};
        cp = (cp << 6) | (c & 0x3Fu);
        ++length;
    }
    return {cp, length, true};
}

std::size_t firstInvalid(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        if (static_cast<unsigned char>(text[i]) < 0x80u) {
            ++i;
            continue;
        }
        // On failure the offset is that of the sequence's lead, not of the byte that broke it.
        const Decoded d = decode(text, i);
        if (!d.valid) return i;
        i += d.length;
    }
    return std::string_view::npos;
}

std::string sanitized(std::string_view text) {
    std::string out;
    // Only a starting size: one stray byte grows to the three bytes of U+FFFD.
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const Decoded d = decode(text, i);
        if (d.valid) {
            out.append(text.substr(i, d.length));
        } else {
            append(out, kReplacement);
        }
        i += d.length;
    }
    return out;
}

void append(std::string& out, char32_t cp) {
    // Must come before the branches, as it keeps surrogates out of the three-byte form and bounds
    // the four-byte one.
    if ((cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) cp = kReplacement;
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

std::size_t length(std::string_view text) {
    std::size_t n = 0;
    for (std::size_t i = 0; i < text.size(); i += decode(text, i).length) ++n;
    return n;
}

std::size_t prefixBytes(std::string_view text, std::size_t count) {
    std::size_t i = 0;
    // Whole steps only, so a cut at the result never splits a sequence.
    for (std::size_t n = 0; n < count && i < text.size(); ++n) i += decode(text, i).length;
    return i;
}

void popBack(std::string& text) {
    // The last code point is what a walk from the front ends on; a walk back from the end could
    // cut a malformed stretch differently. Look back no further than one sequence can reach.
    const std::size_t from = text.size() > 4 ? text.size() - 4 : 0;
    std::size_t start = from;
    // Find a boundary at or after `from` that a walk from the front also reaches.
    while (start > 0 && isContinuation(static_cast<unsigned char>(text[start]))) --start;
    std::size_t last = start;
    for (std::size_t i = start; i < text.size(); i += decode(text, i).length) last = i;
    text.resize(text.empty() ? 0 : last);
}

std::string escapedForMessage(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    std::size_t i = 0;
    while (i < text.size()) {
        const Decoded d = decode(text, i);
        if (d.valid) {
            out.append(text.substr(i, d.length));
        } else {
            for (std::size_t k = 0; k < d.length; ++k) {
                const auto c = static_cast<unsigned char>(text[i + k]);
                out += "\\x";
                out.push_back(kHex[c >> 4]);
                out.push_back(kHex[c & 0x0F]);
            }
        }
        i += d.length;
    }
    return out;
}

std::string invalidReason(std::string_view text) {
    const std::size_t at = firstInvalid(text);
    if (at == std::string_view::npos) return {};
    // The offset counts from 0, the message from 1.
    return "not valid UTF-8 (byte " + std::to_string(at + 1) + ")";
}

}  // namespace host::utf8
