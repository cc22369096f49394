#pragma once

#include <functional>
#include <span>
#include <string>
#include <string_view>

namespace host {

/// Which catalogue speaks a language tag, and which tag the device's locale names.
class LanguageChoice {
public:
    /// Reads an environment variable; null when unset.
    using Lookup = std::function<const char*(const char*)>;

    /// The language of a locale name as a tag: "de_AT.UTF-8" is "de-AT", "el_GR@euro" is "el-GR",
    /// "fi" is "fi"; "C", "POSIX", "C.UTF-8" and "" name none ("").
    static std::string tagOfLocale(std::string_view locale);
    /// The tag of the first set of LC_ALL, LC_MESSAGES and LANG, as the C library chooses the
    /// locale of messages; "" when none is set or it names none.
    static std::string deviceTag(const Lookup& lookup);
    /// A tag as the game takes it: a language of two or three letters, then subtags of two to
    /// eight letters or digits, joined by "-" (or "_"). At most 35 characters.
    static bool wellFormed(std::string_view tag);
    /// The same tag with the language in lower case and a two-letter region in upper case, "-" joined.
    static std::string normalised(std::string_view tag);
    /// The catalogue for a tag among `available` (folder names such as "de" or "pt_BR"), falling
    /// back along the tag: "pt-BR" takes "pt_BR", else "pt"; "de-AT" takes "de". English, the
    /// language of the messages themselves, is "en" whether or not a catalogue exists; Norwegian
    /// ("no") is Bokmål. "" when no catalogue speaks the tag.
    static std::string along(std::string_view tag, std::span<const std::string> available);
    /// The tag a catalogue folder name stands for: "pt_BR" is "pt-BR".
    static std::string tagOfCatalogue(std::string_view name);
};

}  // namespace host
