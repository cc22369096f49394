#pragma once

#include <string>
#include <string_view>

namespace host {
class Log;
class Resources;
}  // namespace host

/// How the consent panel asks, from the settings file settings/consent.json.
struct ConsentSettings {
    static constexpr std::string_view kResource = "settings/consent";

    /// "as-designed" (the game's own panel) or "by-the-book" (Reject all, a second layer of
    /// purposes, nothing pre-ticked, the country's age asked).
    std::string style = "as-designed";
    /// "every-start" (the panel at every start in the consent region) or "when-needed" (only
    /// when no valid decision is on record).
    std::string askAgain = "every-start";

    bool byTheBook() const { return style == "by-the-book"; }
    bool whenNeeded() const { return askAgain == "when-needed"; }

    /// The file's settings; the defaults (with a warning) for a missing file or a bad value.
    static ConsentSettings load(host::Resources& resources, host::Log& log);
    static bool parse(std::string_view json, ConsentSettings& out, std::string& error);
};
