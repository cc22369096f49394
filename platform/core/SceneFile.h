#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace host {

/// The text of a scene file as JSON. Nothing in the text can throw past the reader: a syntax
/// error or a number too large for any float is refused with a message.
class SceneFile {
public:
    /// Larger scene files are refused unread; the shipped scenes are a few tens of KiB.
    static constexpr std::uintmax_t kMaxBytes = 16u << 20;

    /// Empty with "Scene file SOURCE: reason" in `error` when the text is not JSON; a number out of
    /// range also names its object and field ("object 'ID' field 'FIELD': ").
    static std::optional<nlohmann::json> parse(std::string_view text, std::string_view source, std::string& error);
};

}  // namespace host
