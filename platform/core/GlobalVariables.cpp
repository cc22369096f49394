/*
 * Holds named floats and integers in two separate maps, so one name can have a value of both
 * kinds. Reading a name that is missing does not add it.
 */
#include "platform/core/GlobalVariables.h"

namespace host {

namespace {
template <class Map, class V>
void put(Map& map, std::string_view name, V value) {
    // std::less<> lets find compare the string_view directly; a std::string is built only for a
    // new name.
    auto it = map.find(name);
    if (it == map.end())
        map.emplace(std::string(name), value);
    else
        it->second = value;
}
}  // namespace

float GlobalVariables::getFloat(std::string_view name) const {
    auto it = floats_.find(name);
    return it == floats_.end() ? 0.0f : it->second;
}

std::int32_t GlobalVariables::getInt(std::string_view name) const {
    auto it = ints_.find(name);
    return it == ints_.end() ? 0 : it->second;
}

void GlobalVariables::setFloat(std::string_view name, float value) { put(floats_, name, value); }
void GlobalVariables::setInt(std::string_view name, std::int32_t value) { put(ints_, name, value); }

void GlobalVariables::clear() {
    floats_.clear();
    ints_.clear();
}

}  // namespace host
