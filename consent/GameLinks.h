#pragma once

#include <string>
#include <string_view>

namespace host {
class Log;
class Resources;
}  // namespace host

/// The game's link addresses, one place for every button that opens a page: the resource file
/// "settings/links.json" (the game's maker sets it), each address missing there keeping its
/// placeholder default.
struct GameLinks {
    std::string privacyPolicy;  // OpenPPURLNow and OpenURLNow
    std::string terms;
    std::string adNetworkPrivacy;
    std::string engineVendorPrivacy;
    std::string tovelWorldStore;
    std::string brundaStore;
    std::string morvenStore;
    std::string tovelHouseStore;

    static constexpr std::string_view kResource = "settings/links";

    /// The placeholders.
    static GameLinks defaults();
    /// The defaults with the file's addresses; a missing file, a malformed one or a value that
    /// is not an http(s) address is reported on the log and leaves the defaults.
    static GameLinks load(host::Resources& resources, host::Log& log);
    /// The defaults with the addresses of the JSON text; false with `error` for a malformed text.
    static bool parse(std::string_view json, GameLinks& out, std::string& error);
};
