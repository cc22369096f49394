#include "platform/core/Input.h"

#include <algorithm>
#include <cctype>

namespace host {

float Input::getAxis(std::string_view name) const {
    auto it = axes_.find(name);
    return it == axes_.end() ? 0.0f : it->second;
}

void Input::setAxis(std::string_view name, float value) {
    value = std::clamp(value, -1.0f, 1.0f);
    auto it = axes_.find(name);
    if (it == axes_.end())
        axes_.emplace(std::string(name), value);
    else
        it->second = value;
}

bool Input::getKeyDown(KeyCode key) const { return std::find(down_.begin(), down_.end(), key) != down_.end(); }

void Input::pressKey(KeyCode key) {
    if (!getKeyDown(key)) down_.push_back(key);
}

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
        const unsigned char c = static_cast<unsigned char>(name[0]);
        if (std::isalpha(c)) return static_cast<KeyCode>(std::tolower(c));
        if (std::isdigit(c)) return static_cast<KeyCode>(c);
    }
    return std::nullopt;
}

}  // namespace host
