/*
 * Keeps axis values by name, clamped to the range -1 to 1 on writing, and a list of pressed keys
 * without repeats, which stays readable until the header's endFrame clears it.
 */
#include "platform/core/Input.h"

#include <algorithm>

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

}  // namespace host
