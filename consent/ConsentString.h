#pragma once

#include <cstdint>
#include <string>

#include "consent/tcf/TcModel.h"
#include "consent/tcf/TcfSettings.h"

namespace host {
class Log;
class PreferencesStore;
class Resources;
class World;
}  // namespace host

/// The framework's consent string for the choices made on the consent panel.
class ConsentString {
public:
    /// The resource file that says what each choice grants.
    static constexpr const char* kSettingsResource = "tcf-settings";

    /// What the stored choices grant: "NPA" exactly 1 refuses personalised ads, and without the
    /// answer 16 or older ("16AGEENABLED" exactly 1) the withheld purposes are never granted.
    /// `created` and `now` are deciseconds since the epoch.
    static tcf::TcModel modelFor(const tcf::TcfSettings& settings, const host::PreferencesStore& store,
                                 std::int64_t created, std::int64_t now);
    /// The settings file, or the built-in defaults with a warning when the file is broken (or
    /// missing from a resource folder that exists).
    static tcf::TcfSettings loadSettings(host::Resources& resources, host::Log& log);
    /// At an accept: unless the routing placed the player outside the consent region
    /// (IABTCF_gdprApplies = 0), encodes the choices and writes the string and the standard keys.
    /// The creation time of a stored string is kept. Returns the string written, else "".
    static std::string writeAtAccept(host::World& world);
};
