#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/resources/Texture2D.h"

namespace host {

class Log;

/// The game's resource folder: textures (PNG) and small text files addressed by relative paths
/// without extension, such as "100percent/flags/DE". Nothing outside the folder is ever read.
class Resources {
public:
    /// Files larger than this are refused unread.
    static constexpr std::uintmax_t maxTextureFileBytes = 8u << 20;
    static constexpr std::uintmax_t maxTextFileBytes = 1u << 20;

    /// `root` may not exist; every load is then empty.
    Resources(std::filesystem::path root, Log& log);
    Resources(const Resources&) = delete;
    Resources& operator=(const Resources&) = delete;

    /// root/<path>.png decoded to RGBA8; nullptr when missing, unsafe, too large or undecodable.
    /// Textures are cached by path: a second load returns the same object without touching disk.
    std::shared_ptr<const Texture2D> loadTexture(std::string_view path);
    /// root/<path><extension> as text (extension such as ".json", or empty); nullopt when missing,
    /// unsafe or too large.
    std::optional<std::string> loadText(std::string_view path, std::string_view extension);

    /// True for a relative path of plain components that cannot leave the root: not empty, not
    /// absolute, no "." / ".." / empty components, no backslash, ':' or control character.
    static bool isSafePath(std::string_view path);

    /// For this run, one member of the settings file settings/<file>.json reads as `json` (a JSON
    /// value's text) whenever the file is loaded; `keyPath` names members joined by ".". Checked
    /// by the caller against the file.
    void overrideSetting(std::string file, std::string keyPath, std::string json);

    const std::filesystem::path& root() const { return root_; }
    /// The path the texture was loaded under, "" for one this folder did not load.
    std::string pathOf(const Texture2D& texture) const;

private:
    /// Whole file at root/<relative> if it is a regular file inside the root, within the limit.
    std::optional<std::string> readInside(std::string_view relative, std::uintmax_t limit);

    std::filesystem::path root_;
    Log& log_;
    std::map<std::string, std::shared_ptr<const Texture2D>, std::less<>> textures_;
    struct SettingOverride {
        std::string keyPath;
        std::string json;
    };
    std::map<std::string, std::vector<SettingOverride>, std::less<>> settingOverrides_;
};

}  // namespace host
