/*
 * Turns a written key name into its code, first through a table of exact, case-sensitive names,
 * then by using a single ASCII letter or digit as its own code.
 */
#include "platform/input/KeyCode.h"

#include "platform/text/Ascii.h"

namespace host {

std::optional<KeyCode> keyCodeFromName(std::string_view name) {
    struct Named {
        std::string_view name;
        KeyCode code;
    };
    static constexpr Named kNamed[] = {
        {"Tab", KeyCode::Tab},        {"Return", KeyCode::Return},    {"Enter", KeyCode::Return},
        {"Escape", KeyCode::Escape},  {"Space", KeyCode::Space},      {"Backspace", KeyCode::Backspace},
        {"Delete", KeyCode::Delete},  {"Up", KeyCode::UpArrow},       {"Down", KeyCode::DownArrow},
        {"Left", KeyCode::LeftArrow}, {"Right", KeyCode::RightArrow}, {"Home", KeyCode::Home},
        {"End", KeyCode::End},
    };
    for (const auto& n : kNamed) {
        if (n.name == name) return n.code;
    }
    if (name.size() == 1) {
        const char c = name[0];
        // Letter codes are the lower-case ASCII values, so "a" and "A" both give 97, KeyCode::A.
        if (isAsciiLetter(c)) return static_cast<KeyCode>(toAsciiLower(c));
        // "7" gives 55, a valid value between Alpha0 and Alpha9 although no enumerator names it.
        if (isAsciiDigit(c)) return static_cast<KeyCode>(c);
    }
    return std::nullopt;
}

}  // namespace host
