#pragma once

#include <cstdint>
#include <optional>
#include <set>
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
    /// The settings file that says what each choice grants.
    static constexpr const char* kSettingsResource = "settings/tcf";

    /// What a decision is made of.
    struct Choices {
        /// "NPA" exactly 1.
        bool refusedPersonalisedAds = false;
        /// The least age the answers prove (0: not even 13).
        int provenAge = 0;
        /// The age of digital consent of the player's country.
        int consentAge = 16;
        /// Exactly these purposes (the second layer of the by-the-book panel); else the grant
        /// of the personalised-ads toggle.
        std::optional<std::set<int>> purposes;
        /// Why the decision was made, for the consent history.
        std::string reason = "accept";

        /// Whose proven age may be below the country's: such a player cannot consent.
        bool belowConsentAge() const { return provenAge < consentAge; }
    };

    /// The least age the panel's answers prove: 16 for "16 or older", the by-the-book question's
    /// age when `askedAge` (that panel asks it), 13 for "13 or older", else 0.
    static int provenByPanel(const host::PreferencesStore& store, bool askedAge = false);
    /// The panel's choices as the store holds them, for the stored country.
    static Choices panelChoices(host::World& world, bool askedAge = false);
    /// The choices of the decision on record, with another proven age (a birth date's).
    static Choices recordedChoices(host::World& world, int provenAge);
    /// The purposes the by-the-book panel's second layer recorded, if the decision on record
    /// came from there.
    static std::optional<std::set<int>> chosenPurposes(const host::PreferencesStore& store);

    /// What the choices grant: nothing for a player below the age of digital consent; without a
    /// proven 16 the withheld purposes are never granted. `created` and `now` are deciseconds
    /// since the epoch.
    static tcf::TcModel modelFor(const tcf::TcfSettings& settings, const Choices& choices, std::int64_t created,
                                 std::int64_t now);
    /// The settings file, or the built-in defaults with a warning when the file is broken (or
    /// missing from a resource folder that exists).
    static tcf::TcfSettings loadSettings(host::Resources& resources, host::Log& log);
    /// Unless the routing placed the player outside the consent region (IABTCF_gdprApplies = 0),
    /// encodes the choices and writes the string, the standard keys, the consent-mode signals and
    /// BELOWCONSENTAGE. The creation time of a stored string is kept. Returns the string written,
    /// else "".
    static std::string write(host::World& world, const Choices& choices);
    /// write() for the panel's choices.
    static std::string writeAtAccept(host::World& world);
};
