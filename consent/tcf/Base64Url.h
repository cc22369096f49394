#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tcf {

/// The URL-safe base64 alphabet without padding, over bit sequences.
class Base64Url {
public:
    /// Pads the bits with zeros to a whole number of bytes, then six bits a character.
    static std::string encode(const std::vector<bool>& bits);
    /// Six bits a character; nullopt for an empty text or a character outside the alphabet
    /// (padding "=" included).
    static std::optional<std::vector<bool>> decode(std::string_view text);
};

}  // namespace tcf
