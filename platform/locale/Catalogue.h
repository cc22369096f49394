#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace host {

/// One language's compiled gettext catalogue (`<folder>/<name>/LC_MESSAGES/game.mo`), read with
/// Boost.Locale on the desktop and by the game's own reader in the browser: no system locale
/// needs to be installed for it.
class Catalogue {
public:
    /// The gettext domain: the file name of every catalogue.
    static constexpr std::string_view kDomain = "game";

    /// `name` is a catalogue folder such as "de" or "pt_BR". Nothing when the file is missing or
    /// unreadable; `error` then says why.
    static std::optional<Catalogue> load(const std::filesystem::path& folder, const std::string& name,
                                         std::string& error);
    /// The file `load` reads for `name`.
    static std::filesystem::path fileOf(const std::filesystem::path& folder, const std::string& name);

    /// The translation of an English message, or null when the catalogue has none.
    const char* find(const char* english) const;
    /// The translation of a plural message (keyed by its English singular) for `n`, or null.
    const char* findPlural(const char* englishSingular, long n) const;

private:
    /// Each reader's own part of `load`, once the file is known to be there.
    static std::optional<Catalogue> read(const std::filesystem::path& folder, const std::string& name,
                                         const std::filesystem::path& file, std::string& error);

    struct Data;  // each reader's own
    Catalogue() = default;
    std::shared_ptr<const Data> data_;
};

}  // namespace host
