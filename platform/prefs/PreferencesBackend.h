#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <variant>

namespace host {

class Log;

/// Persistence behind the store; the store keeps the working copy in memory.
class PreferencesBackend {
public:
    using Value = std::variant<std::int32_t, std::string>;
    using Map = std::map<std::string, Value, std::less<>>;

    virtual ~PreferencesBackend() = default;

    /// Loads the last saved state; on a corrupt/unreadable file: warns on `log`, moves the file
    /// aside (never deletes it) and returns an empty map.
    virtual Map load(Log& log) = 0;
    /// Makes `values` permanent atomically. Returns false (and warns) on failure; the previous
    /// saved state then stays intact.
    virtual bool save(const Map& values, Log& log) = 0;
};

}  // namespace host
