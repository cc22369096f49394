#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/locale/PluralRule.h"

namespace host {

/// A compiled gettext catalogue (.mo) read by the game itself: its messages and the plural rule
/// of its header. Every offset is checked, so a damaged file is refused rather than read past.
class MoFile {
public:
    /// Nothing when the bytes are no catalogue; `error` then says why.
    static std::optional<MoFile> parse(std::vector<char> bytes, std::string& error);
    static std::optional<MoFile> load(const std::string& path, std::string& error);

    MoFile(MoFile&&) = default;
    MoFile& operator=(MoFile&&) = default;
    // The messages point into the bytes: a copy would point into the original's.
    MoFile(const MoFile&) = delete;
    MoFile& operator=(const MoFile&) = delete;

    /// The translation of a message, or null. A plural message answers with its first form.
    const char* find(std::string_view english) const;
    /// The form of a plural message (keyed by its English singular) for `n`, or null.
    const char* findPlural(std::string_view englishSingular, unsigned long n) const;
    const PluralRule& pluralRule() const { return rule_; }
    /// The English messages it translates (plural ones by their singular), in no order.
    std::vector<std::string_view> messages() const;

private:
    MoFile() = default;

    struct Message {
        const char* text;      // the forms, each ended by a zero byte
        std::uint32_t length;  // of all of them
    };

    std::vector<char> bytes_;
    std::unordered_map<std::string_view, Message> messages_;
    PluralRule rule_ = PluralRule::english();
};

}  // namespace host
