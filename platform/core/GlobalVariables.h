#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace host {

/// Global variables of the visual state machines: named floats and integers. A name that is
/// not held reads as 0.
class GlobalVariables {
public:
    float getFloat(std::string_view name) const;
    std::int32_t getInt(std::string_view name) const;
    void setFloat(std::string_view name, float value);
    void setInt(std::string_view name, std::int32_t value);
    void clear();
    /// Every float and every integer held, by name.
    const std::map<std::string, float, std::less<>>& floats() const { return floats_; }
    const std::map<std::string, std::int32_t, std::less<>>& ints() const { return ints_; }

private:
    std::map<std::string, float, std::less<>> floats_;
    std::map<std::string, std::int32_t, std::less<>> ints_;
};

}  // namespace host
