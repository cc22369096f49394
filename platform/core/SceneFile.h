#pragma once

#include <cstddef>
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
    /// Arrays and objects nest at most this deep (the scene layout needs eight levels); a deeper
    /// text is refused while it is read, before it costs memory.
    static constexpr std::size_t kMaxNesting = 256;

    /// Empty with "Scene file SOURCE: reason" in `error` when the text is not JSON; a number out of
    /// range also names its object and field ("object 'ID' field 'FIELD': ").
    static std::optional<nlohmann::json> parse(std::string_view text, std::string_view source, std::string& error);
};

}  // namespace host
